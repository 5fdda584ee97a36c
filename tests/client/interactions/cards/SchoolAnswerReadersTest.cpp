// Every reader that acts on a school answer, against the local school server
// through the real operator: its own answer, failure, time-out, empty answer
// and answer of the wrong shape, another request's answer and failure on the
// same path while its own is under way, and its own answer after it was
// closed. Each row checks what the student sees. The readers that need a
// program folder or a window around them are played with the same outcomes
// where their fixtures live: the main window (tests/client/mainwindow), the
// replay's controller (tests/client/replay) and the marker save
// (tests/client/classroom).
#include "interactions/ACourseRecommendController.h"
#include "interactions/ACourseRecommendWidget.h"
#include "interactions/ARedPacketDataController.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/NormalAnswerCheckboxWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "interactions/SignInWidget.h"
#include "interactions/VoteResultWidget.h"
#include "group/ReportWidget.h"
#include "group/SpeakControlReportWidget.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"
#include "rooms/AGroupItemWidget.h"
#include "services/KWOPreloader.h"
#include "services/KWOWebsocketManager.h"
#include "voice/score/AVoiceScoreDataController.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/VoiceTalkSaves.h"
#include "widgets/AToastWidget.h"

#include "CardsTestSupport.h"
#include "QtTestHelpers.h"
#include "SchoolAnswerPlay.h"
#include "TempDir.h"

#include <kwocef/IKWOCef.h>
#include <kwocef/IKWOCefManager.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;

namespace {

using testsupport::Outcome;
using testsupport::outcomeName;

using testsupport::ReaderRun;

// One row of the table below. The test plays the row once for each outcome: path, answer and
// method describe the request the school server replies to, make builds a fresh reader, and the
// three expected texts are compared with what the reader's own look-up function returns.
struct Reader
{
    // Serves both as the label of a failed check and as the source of the test case name, so two
    // rows need names that still differ once every character other than a letter or digit has
    // become an underscore.
    const char *name;
    QString path; // with its leading "/"
    QJsonObject answer;
    // Returns three steps: the first sends the request, the second describes in one line of text
    // what can be seen, and the third closes the reader. Preparation that must not count as part
    // of the request belongs in the body of make, before the return.
    std::function<ReaderRun(QWidget &room, IKWOHttpOperator *http)> make;
    // What the student sees after its answer, after any of its failures,
    // and before either.
    QString answered;
    QString failed;
    QString nothing;
    // Kept last and given a default so that a row may leave it out; only the KWOWebsocketManager
    // row names another method.
    const char *method = "POST";
};

// The toast is one shared widget that keeps its text when hidden or shown by someone else, so
// visibility decides: a hidden toast reads as an empty text, whatever it last said.
QString toast()
{
    return AToastWidget::instance()->isVisible() ? AToastWidget::instance()->displayedText() : QString();
}

// Reads the application-wide gold count. The test sets it to 10 before each outcome, so an answer
// worth 3 coins should read 13 and one that failed should still read 10.
int gold()
{
    return qApp->property("lessonGoldNum").toInt();
}

// Flattens the record of a signal spy into one comparable text: arguments joined by commas,
// emissions by spaces. One emission of (true, 5) gives "true,5", two give "true,5 true,5", and
// none gives an empty text, so a signal sent twice fails the row just as a missing one does.
QString text(const QList<QList<QVariant>> &emitted)
{
    QStringList parts;
    for (const QList<QVariant> &arguments : emitted) {
        QStringList values;
        for (const QVariant &value : arguments)
            values << value.toString();
        parts << values.join(',');
    }
    return parts.join(' ');
}

// Makes a widget that fills the room and is visible from the start. The room owns it as its
// parent, and the returned QPointer turns null if the room or the widget itself deletes it first,
// which keeps the later delete in the row's closing step harmless.
template <class Widget>
QPointer<Widget> shown(QWidget &room)
{
    auto *widget = new Widget(&room);
    widget->setFixedSize(room.size());
    widget->show();
    return widget;
}

// A browser view that keeps what was sent to its page, in place of a page
// the game window would load.
class PageProbe : public QObject, public IKWOCef
{
public:
    QStringList answers; // "answered" or "refused", one for each answer result
    QObject *getObject() override { return this; }
    void setHandler(IKWOCefHandler *) override {}
    // The window it is laid into owns it.
    QWidget *getWidget() override
    {
        // Made on first use. The pointer clears itself when the owning window deletes the widget,
        // so a later call makes a new one instead of handing out a dead address.
        if (!m_widget)
            m_widget = new QWidget;
        return m_widget;
    }
    bool executeJavaScript(const QString &script) override
    {
        // Scripts without an answer result are ignored. A result counts as refused when the script
        // carries the failure text, so this depends on the wording the widget sends to its page;
        // any other result counts as answered.
        if (script.contains("answerResult"))
            answers << (script.contains(QStringLiteral("提交失败")) ? "refused" : "answered");
        return true;
    }
    void navigateToUrl(QString) override {}
    void broadcastEvent(QString, QString) override {}
    bool canGoBack() override { return false; }
    void goBack() override {}
    bool canGoForward() override { return false; }
    void goForward() override {}
    void reload() override {}
    void reservedA(qint32, qint32) override {}
    void setReservedFlag(bool) override {}
    bool isProgressComplete() override { return true; }
    void reservedB(qint32) override {}
    QString reservedText() override { return {}; }
    void addPreloadDir(const QString &, const QString &, const QString &) override {}
    void removePreloadDir(const QString &) override {}

private:
    QPointer<QWidget> m_widget;
};

// Hands out its single page whatever is asked for. The page is a member, not a heap object, so
// releasing it does nothing and the manager has to live as long as any widget that uses the page.
class PageProbeManager : public QObject, public IKWOCefManager
{
public:
    PageProbe page;
    IKWOCef *getInst(const QString &, QWidget *, bool) override { return &page; }
    void releaseIKWOCefPtr(IKWOCef *) override {}
    void setCachePath(QString) override {}
    void setResourcePath(QString) override {}
    void setUserAgent(QString) override {}
    void setUserDataPath(QString) override {}
    void setCookie(QString, QString, QString) override {}
    void setLogPath(QString) override {}
    void globleInit() override {}
    void globleRelease() override {}
    void setBrowserSubProcessPath(QString) override {}
};

// A classmate on a group tile.
std::unique_ptr<VideoUser> classmate()
{
    auto user = std::make_unique<VideoUser>(
        QJsonObject{{"id", "rtc-u-8"},
                    {"type", "student"},
                    {"isLocal", false},
                    {"isOnline", true},
                    {"enableVideo", true},
                    {"enableAudio", false},
                    {"info", QJsonObject{{"qvzStudentId", 8}, {"studentName", QStringLiteral("小舟")}}}});
    user->setSdkId("rtc-u-8");
    return user;
}

// The saved answer shared by the NormalAnswerWidget and AWebInteractWidget rows. Its answer
// matches the "B" those rows send, and its 3 coins are what turns the starting gold of 10 into 13
// in the first of them.
const QJsonObject kSaved{{"success", true},
                         {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 3}}}};

// Builds the whole table anew on each call. It is called to count the cases and to name them as
// well as inside the test, so a row must do no more than describe itself here; widgets,
// controllers and folders are made inside make, which runs only during a test.
std::vector<Reader> readers()
{
    return {
        {"NormalAnswerWidget", "/tav/learning/studentWin/user/live/interact/answer/save", kSaved,
         [](QWidget &room, IKWOHttpOperator *http) {
             // The steps capture the QPointer by value, so they share one card and all see it
             // become null once it is gone.
             auto card = shown<NormalAnswerWidget>(room);
             card->setHttpOperator(http);
             card->setLive(true);
             card->setInteractLogId("7788");
             card->setOption(QJsonObject{{"templateCode", "VOTE_TEMPLATE_2"}, {"interactType", 3}});
             return ReaderRun{[card] {
                                  // Chooses by the visible text instead of by position, so the
                                  // order of the options does not matter. If no button reads "B",
                                  // nothing is chosen and the submit click follows all the same.
                                  for (QPushButton *button : card->optionPanel()->optionButtons())
                                      if (button->text() == "B")
                                          button->click();
                                  card->optionPanel()->submitButton()->click();
                              },
                              [card] {
                                  // A flag passed to arg() is printed as 1 or 0, which is why the
                                  // expected texts read "closing 0" or "closing 1". Here the close
                                  // timer runs only after a failure, together with the toast.
                                  return QString("result %1, toast '%2', closing %3, gold %4")
                                      .arg(card->resultKind())
                                      .arg(toast())
                                      .arg(card->closeTimer()->isActive())
                                      .arg(gold());
                              },
                              [card] { delete card.data(); }};
         },
         "result 1, toast '', closing 0, gold 13", "result 0, toast '提交失败', closing 1, gold 10",
         "result 0, toast '', closing 0, gold 10"},
        {"SignInWidget", "/tav/learning/studentWin/user/live/sign",
         QJsonObject{{"code", "SUCCESS"}, {"success", true}, {"data", QJsonObject{{"coinsCount", 3}}}},
         [](QWidget &room, IKWOHttpOperator *http) {
             auto card = shown<SignInWidget>(room);
             card->setHttpOperator(http);
             return ReaderRun{[card] { card->signButton()->click(); },
                              [card] {
                                  // The close timer is expected to run after an answer and after a
                                  // failure alike, so the page, coins and toast are what tell the
                                  // two apart. "closing 0" means that neither has arrived yet.
                                  return QString("page %1, coins '%2', toast '%3', closing %4, gold %5")
                                      .arg(card->pageStack()->currentIndex())
                                      .arg(card->coinsLabel()->text())
                                      .arg(toast())
                                      .arg(card->closeTimer()->isActive())
                                      .arg(gold());
                              },
                              [card] { delete card.data(); }};
         },
         "page 1, coins '+3', toast '', closing 1, gold 13", "page 0, coins '', toast '签到失败', closing 1, gold 10",
         "page 0, coins '', toast '', closing 0, gold 10"},
        {"VoteResultWidget", "/tav/learning/studentWin/user/live/interact/vote/stat",
         QJsonObject{{"success", true},
                     {"data", QJsonObject{{"myChoice", "A"},
                                          {"correctChoice", "B"},
                                          {"totalVoteCount", 2},
                                          {"options", QJsonArray{QJsonObject{{"option", "A"}, {"voteCount", 2}},
                                                                 QJsonObject{{"option", "B"}, {"voteCount", 0}}}}}}},
         [](QWidget &room, IKWOHttpOperator *http) {
             // The board is not shown here, so "board 1" can only come from its own reaction to
             // the answer. The answer has the student choosing A while B is correct, so a board
             // that put the correct choice in the student's place would read 'B' and fail.
             QPointer<VoteResultWidget> board = new VoteResultWidget(&room);
             board->setHttpOperator(http);
             return ReaderRun{
                 [board] { board->getVoteResult("9911"); },
                 [board] {
                     // isVisible() is true only when the parents are visible too, so this check
                     // also depends on the room being shown.
                     return QString("board %1, mine '%2'").arg(board->isVisible()).arg(board->myChoiceValue()->text());
                 },
                 [board] { delete board.data(); }};
         },
         "board 1, mine 'A'", "board 0, mine ''", "board 0, mine ''"},
        {"ACourseRecommendController", "/tav/learning/studentWin/recommend/list",
         QJsonObject{{"success", true}, {"data", QJsonObject{{"price", "99"}}}},
         [](QWidget &room, IKWOHttpOperator *http) {
             QPointer<ACourseRecommendWidget> card = new ACourseRecommendWidget(&room);
             // Hidden beforehand, so that a visible card in the result is the work of the answer
             // and not of its construction.
             card->hide();
             // The operator is given to the card's controller, while the request itself is started
             // through the card.
             card->controller()->setHttpOperator(http);
             return ReaderRun{
                 [card] { card->getRecommendList(); },
                 [card] {
                     return QString("card %1, price '%2'").arg(card->isVisible()).arg(card->priceLabel()->text());
                 },
                 [card] { delete card.data(); }};
         },
         "card 1, price '99'", "card 0, price ''", "card 0, price ''"},
        {"ARedPacketDataController (answer)", "/tav/learning/studentWin/user/live/interact/answer/save",
         QJsonObject{{"success", true}, {"data", QJsonObject{{"coinsCount", 5}}}},
         [](QWidget &, IKWOHttpOperator *http) {
             // Has no parent, so the closing step is what frees it.
             QPointer<ARedPacketDataController> packet = new ARedPacketDataController;
             packet->setHttpOperator(http);
             // The spy is attached before the request starts, so it misses no emission. It is held
             // by a shared pointer because a spy cannot be copied while the step that captures it
             // can, and it keeps its record after the packet is deleted.
             auto outcomes = std::make_shared<QSignalSpy>(packet.data(),
                                                          &ARedPacketDataController::signal_get_red_packet_finished);
             // The answer's 5 coins take the gold from 10 to 15. A failure is announced as well,
             // as 'false,0', so silence is expected only while nothing has come back.
             return ReaderRun{[packet] { packet->GetRedPacket(1, 3); },
                              [outcomes] { return QString("packet '%1', gold %2").arg(text(*outcomes)).arg(gold()); },
                              [packet] { delete packet.data(); }};
         },
         "packet 'true,5', gold 15", "packet 'false,0', gold 10", "packet '', gold 10"},
        {"ARedPacketDataController (gold status)", "/tav/learning/studentWin/user/live/interact/gold/status",
         QJsonObject{{"success", true}, {"data", true}},
         [](QWidget &, IKWOHttpOperator *http) {
             // A failure sends no signal here, so the expected text after a failure equals the one
             // before any reply. This row therefore proves that a failure is not taken for a
             // collected reward, but not that it was noticed.
             QPointer<ARedPacketDataController> packet = new ARedPacketDataController;
             packet->setHttpOperator(http);
             auto taken = std::make_shared<QSignalSpy>(packet.data(), &ARedPacketDataController::sigGoldIsGet);
             return ReaderRun{[packet] { packet->interactGoldStatus(); },
                              [taken] { return QString("taken '%1'").arg(text(*taken)); },
                              [packet] { delete packet.data(); }};
         },
         "taken 'true'", "taken ''", "taken ''"},
        {"VoiceTalkSaves", "/tav/learning/studentWin/user/live/interact/answer/save",
         QJsonObject{{"success", true}, {"data", QJsonObject{{"sentenceId", "s1"}}}},
         [](QWidget &, IKWOHttpOperator *http) {
             QPointer<VoiceTalkSaves> saves = new VoiceTalkSaves;
             saves->setOperator(http);
             saves->setResendDelayMs(60000); // a refused save is not sent again within the row
             auto saved = std::make_shared<QSignalSpy>(saves.data(), &VoiceTalkSaves::saved);
             auto refused = std::make_shared<QSignalSpy>(saves.data(), &VoiceTalkSaves::refused);
             // Counting both signals shows that one save ends in exactly one of them: 1 and 0
             // after an answer, 0 and 1 after a failure, 0 and 0 while it is under way.
             return ReaderRun{
                 [saves] {
                     saves->send(QJsonObject{{"sentenceId", "s1"}}, 1);
                 },
                 [saved, refused] { return QString("saved %1, refused %2").arg(saved->size()).arg(refused->size()); },
                 [saves] { delete saves.data(); }};
         },
         "saved 1, refused 0", "saved 0, refused 1", "saved 0, refused 0"},
        {"AVoiceScoreDataController", "/tav/learning/studentWin/user/live/interact/topic/detail",
         QJsonObject{{"success", true},
                     {"data", QJsonObject{{"voiceTopicOptions", QJsonArray{QJsonObject{{"textContent", "cat"}}}}}}},
         [](QWidget &, IKWOHttpOperator *http) {
             QPointer<AVoiceScoreDataController> score = new AVoiceScoreDataController;
             score->setHttpOperator(http);
             auto errors = std::make_shared<QSignalSpy>(score.data(), &AVoiceScoreDataController::sigErrorMsg);
             return ReaderRun{[score] {
                                  score->requestInteractDetail(
                                      QVariantMap{{"exciseId", "topic-7"}, {"exciseLogId", "log-7"}, {"source", 1}});
                              },
                              [score, errors] {
                                  // A topic taken starts the recording, whose own messages
                                  // (no microphone, no evaluation here) are not the read's.
                                  const QString topic = score->topicOption().value("textContent").toString();
                                  // Errors are counted only while there is no topic. A failed read
                                  // must leave the topic empty and give exactly one message; with
                                  // the topic 'cat' the count is fixed at 0.
                                  const int messages = topic.isEmpty() ? errors->size() : 0;
                                  return QString("topic '%1', messages %2").arg(topic).arg(messages);
                              },
                              [score] { delete score.data(); }};
         },
         "topic 'cat', messages 0", "topic '', messages 1", "topic '', messages 0"},
        {"ReportWidget", "/tav/learning/studentWin/user/live/group/reportStudent", QJsonObject{{"success", true}},
         [](QWidget &room, IKWOHttpOperator *http) {
             auto dialog = shown<ReportWidget>(room);
             dialog->setHttpOperator(http);
             // Gives the dialog one reason directly, without a request, so that there is a reason
             // button for at(0) to click. It has to come before the first step runs.
             dialog->updateCheckBtnText(
                 QJsonObject{{"success", true}, {"data", QJsonArray{QJsonObject{{"type", 1}, {"message", "a"}}}}});
             dialog->setReportStudentId("88");
             auto toasts = std::make_shared<QSignalSpy>(dialog.data(), &ReportWidget::signalShowToast);
             return ReaderRun{[dialog] {
                                  dialog->reasonButtons().at(0)->click();
                                  dialog->submitButton()->click();
                              },
                              [dialog, toasts] {
                                  // The dialog is expected to close after a failure too, but
                                  // without the success toast. An open dialog means that no reply
                                  // has been heard.
                                  return QString("dialog %1, toasts '%2'").arg(dialog->isVisible()).arg(text(*toasts));
                              },
                              [dialog] { delete dialog.data(); }};
         },
         "dialog 0, toasts '举报成功'", "dialog 0, toasts ''", "dialog 1, toasts ''"},
        {"SpeakControlReportWidget", "/tav/learning/studentWin/user/live/group/checkReportStudent",
         QJsonObject{{"success", true}},
         [](QWidget &room, IKWOHttpOperator *http) {
             auto button = shown<SpeakControlReportWidget>(room);
             button->setHttpOperator(http);
             button->setInfo(QJsonObject{{"qvzStudentId", "88"}});
             auto dialogs = std::make_shared<QSignalSpy>(button.data(),
                                                         &SpeakControlReportWidget::signalShowReportWidget);
             return ReaderRun{
                 [button] { button->reportButton()->click(); },
                 [button, dialogs] {
                     // The reasons come from the shipped answer once the check is passed.
                     waitUntil([&] { return !button->isTypesPending(); });
                     // No dialog is asked for either after a failure or before any reply, so the
                     // pending flag tells them apart: 0 once the failure is heard, 1 while the
                     // check is still waiting.
                     return QString("checking %1, report dialog %2").arg(button->isCheckPending()).arg(dialogs->size());
                 },
                 [button] { delete button.data(); }};
         },
         "checking 0, report dialog 1", "checking 0, report dialog 0", "checking 1, report dialog 0"},
        {"KWOPreloader", "/tav/learning/studentWin/user/interact/game/preload",
         QJsonObject{{"success", true}, {"data", QJsonObject{{"gameList", QJsonArray()}}}},
         [](QWidget &, IKWOHttpOperator *http) {
             // Shared so that the closing step can hold it, which keeps the folder in place for as
             // long as the preloader may use it.
             auto folder = std::make_shared<testsupport::TempDir>();
             // Search paths belong to the whole process, not to this preloader, so the closing
             // step has to clear this one again or it would carry over into later tests.
             QDir::setSearchPaths("preloadDir", {testsupport::qstr(folder->path())});
             QPointer<KWOPreloader> preloader = new KWOPreloader(http,
                                                                 KWONetworkCenter::getInstance()->getIKWOResOperator());
             return ReaderRun{[preloader] { preloader->getPreloadData("c1", "d1", QJsonArray{"g1"}); },
                              [preloader] { return QString("waiting %1").arg(preloader->isListening()); },
                              [preloader, folder] {
                                  // The preloader goes first, while its search path still points
                                  // to the folder.
                                  delete preloader.data();
                                  QDir::setSearchPaths("preloadDir", {});
                              }};
         },
         "waiting 0", "waiting 0", "waiting 1"},
        {"KWOWebsocketManager", "/tav/learning/studentWin/ws/getAppHeaderForStudent",
         QJsonObject{{"success", true}, {"data", QJsonObject{{"appId", 1}, {"itoken", "t"}, {"userKey", "k"}}}},
         [](QWidget &, IKWOHttpOperator *http) {
             QPointer<KWOWebsocketManager> manager = new KWOWebsocketManager;
             manager->setHttpOperator(http);
             return ReaderRun{[manager] {
                                  manager->start(QJsonObject{{"userName", "s"}});
                              },
                              [] {
                                  // The manager shows nothing itself, so its next request is the
                                  // evidence: after a good answer it goes on to ask for the user,
                                  // and after a failure it must not. The step reads the server and
                                  // not the manager, so it also works once the manager is deleted.
                                  const QJsonArray asked = cardstest::CardsServer::get().bodies(
                                      "interactweb/api/user/initUser");
                                  return QString("user asked %1").arg(asked.size());
                              },
                              [manager] { delete manager.data(); }};
         },
         "user asked 1", "user asked 0", "user asked 0", "GET"},
        {"AWebInteractWidget", "/tav/learning/studentWin/user/live/interact/answer/save", kSaved,
         [](QWidget &room, IKWOHttpOperator *http) {
             // The widget receives a plain pointer, so the step that reads the page holds a share
             // of the manager to keep it and its page alive.
             auto browser = std::make_shared<PageProbeManager>();
             QPointer<AWebInteractWidget> game = new AWebInteractWidget(browser.get(), &room);
             game->setHttpOperator(http);
             game->setUrl("http://127.0.0.1/game.html");
             return ReaderRun{[game] {
                                  // Plays the call the page would make: the method name, then one
                                  // argument holding the request as JSON text.
                                  game->slotInvokeMethodNotify("getAnswerResult",
                                                               {QString(R"({"requestParam":{"answer":"B"}})")});
                              },
                              [browser] { return QString("page told '%1'").arg(browser->page.answers.join(',')); },
                              [game] { delete game.data(); }};
         },
         "page told 'answered'", "page told 'refused'", "page told ''"},
        {"AGroupItemWidget", "/tav/learning/studentWin/user/live/group/checkReportStudent",
         QJsonObject{{"success", true}},
         [](QWidget &room, IKWOHttpOperator *http) {
             // The tile is given a plain pointer to the classmate, so the closing step captures
             // this shared one to keep the classmate alive until the tile has let go of it.
             std::shared_ptr<VideoUser> member = classmate();
             QPointer<AGroupItemWidget> tile = new AGroupItemWidget(&room);
             tile->setHttpOperator(http);
             tile->setVideoUser(member.get());
             tile->show();
             auto dialogs = std::make_shared<QSignalSpy>(tile.data(), &AGroupItemWidget::signalShowReportWidget);
             auto toasts = std::make_shared<QSignalSpy>(tile.data(), &AGroupItemWidget::signalShowToast);
             return ReaderRun{[tile] { tile->httpCheckReportStudent(); },
                              [tile, dialogs, toasts] {
                                  // The reasons come from the shipped answer once the check is passed.
                                  waitUntil([&] { return !tile->isReportTypePending(); });
                                  // As both dialog counts are 0 without a good answer, the pending
                                  // flag separates a heard failure (0) from a check still under
                                  // way (1). The toast text must stay empty in every case.
                                  return QString("checking %1, report dialog %2, toasts '%3'")
                                      .arg(tile->isReportCheckPending())
                                      .arg(dialogs->size())
                                      .arg(text(*toasts));
                              },
                              [tile, member] {
                                  // Detaches the classmate before the tile is deleted. The test on
                                  // the pointer matters because the room, as parent, may already
                                  // have deleted the tile; the delete below accepts null by
                                  // itself.
                                  if (tile)
                                      tile->setVideoUser(nullptr);
                                  delete tile.data();
                              }};
         },
         "checking 0, report dialog 1, toasts ''", "checking 0, report dialog 0, toasts ''",
         "checking 1, report dialog 0, toasts ''"},
        {"AVoiceTalkController", "/tav/learning/studentWin/user/live/interact/topic/detail",
         QJsonObject{{"success", true},
                     {"data", QJsonObject{{"voiceTopicOptions", QJsonArray{QJsonObject{{"textContent", "cat"}}}}}}},
         [](QWidget &, IKWOHttpOperator *http) {
             QPointer<AVoiceTalkController> talk = new AVoiceTalkController;
             talk->setHttpOperator(http);
             auto exits = std::make_shared<QSignalSpy>(talk.data(), &AVoiceTalkController::signalExitVoiceTalk);
             return ReaderRun{
                 [talk] {
                     talk->getVoiceTalkTopic(QJsonObject{
                         {"exciseId", "vt-1"}, {"source", 3}, {"exciseLogId", "log-77"}, {"topicType", 10}});
                 },
                 [talk, exits] {
                     // A missing topic list converts to an empty array, so "topic 0" covers both
                     // no data and no topics. A failed read must also end the talk, seen as one
                     // exit signal carrying true.
                     return QString("topic %1, ended '%2'")
                         .arg(talk->topicData().value("topicList").toArray().size())
                         .arg(text(*exits));
                 },
                 [talk] { delete talk.data(); }};
         },
         "topic 1, ended ''", "topic 0, ended 'true'", "topic 0, ended ''"},
        {"LivingRoomController", "/tav/learning/studentWin/user/live/getLastPushLogStatus",
         QJsonObject{{"success", true}, {"code", "SUCCESS"}, {"data", QJsonObject{{"exerciseStatus", false}}}},
         [](QWidget &, IKWOHttpOperator *http) {
             QPointer<LivingRoomController> lesson = new LivingRoomController;
             lesson->setHttpOperator(http);
             // Opening the lesson lets it hear its requests.
             lesson->requestLivingParams(QJsonObject{{"courseId", 9001}});
             // Attached only after the lesson has been opened, so a toast sent during that call is
             // not counted as the result of the request under test.
             auto toasts = std::make_shared<QSignalSpy>(lesson.data(), &LivingRoomController::signalShowToast);
             // The answer's exerciseStatus is false, and the text expected for it says that the
             // teacher has sent no question. A failure has its own text, so the two cannot be
             // confused.
             return ReaderRun{[lesson] { lesson->reacquireInteractiveProblem(); },
                              [toasts] { return QString("toasts '%1'").arg(text(*toasts)); },
                              [lesson] { delete lesson.data(); }};
         },
         "toasts '当前老师未推题'", "toasts '获取失败，请重试'", "toasts ''"},
    };
}

// The parameter is a position in readers(), not the row itself, so a new row becomes a new case
// without any change here.
class SchoolAnswerReaders : public cardstest::CardTest, public ::testing::WithParamInterface<size_t>
{
};

} // namespace

// Plays one reader through every outcome in turn. All outcomes share one play object, but each
// gets a clean starting state and a newly made reader, so nothing seen in one can explain the
// next.
TEST_P(SchoolAnswerReaders, HearsEveryOutcomeOfItsOwnRequestsAndNothingOfAnother)
{
    // A copy, because the table is a temporary: a reference to one of its rows would dangle after
    // this line.
    const Reader reader = readers().at(GetParam());
    // The last text is for the outcome in which the reader was closed before its answer came. The
    // reader can no longer be asked then, so only the shared toast and gold are looked at, and
    // both must be untouched.
    const testsupport::SeenAfter seen{reader.answered, reader.failed, reader.nothing, "toast '', gold 10"};
    // The cast is unchecked, so the server's operator has to be a HostedHttpOperator.
    testsupport::SchoolAnswerPlay rows(server().sim(), *static_cast<HostedHttpOperator *>(server().httpOperator()));
    for (Outcome outcome : testsupport::kAllOutcomes) {
        // This and the next three lines undo what the previous outcome left in the server, the
        // session properties, the gold and the shared toast. Without them a 13 or a toast from one
        // outcome would show up in the next.
        server().reset();
        cardstest::setSessionProperties();
        qApp->setProperty("lessonGoldNum", 10);
        AToastWidget::instance()->hide();
        // The first function makes the reader on demand. The second describes what remains without
        // one, in the same form as the fourth text given to SeenAfter above.
        const QString shown = rows.play(
            {reader.path, reader.answer, reader.method}, outcome,
            [&] { return reader.make(room, server().httpOperator()); },
            [] { return QString("toast '%1', gold %2").arg(toast()).arg(gold()); });
        // Compared as standard strings so that a mismatch is printed as readable text. The check
        // does not stop the loop, so one run reports every outcome that went wrong for this
        // reader.
        EXPECT_EQ(shown.toStdString(), seen.of(outcome).toStdString()) << reader.name << ": " << outcomeName(outcome);
    }
}

// One case per reader, named after it.
INSTANTIATE_TEST_SUITE_P(EveryReader, SchoolAnswerReaders, ::testing::Range(size_t(0), readers().size()),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             std::string name = readers().at(info.param).name;
                             // Test names may hold only letters, digits and underscores, so
                             // "ARedPacketDataController (answer)" becomes
                             // "ARedPacketDataController__answer_". The cast is needed because
                             // isalnum is undefined for negative values, which a plain char can
                             // have.
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
