// The replay window's pushed exercises, game page and voice interactions,
// driven through the replayed classroom messages against the local school
// server: which page a topic opens, the question page's reload after an
// answer, the game page that a take-back closes alone, the flying gold, the
// voice talk recorded locally, and a window deleted while its pages, the
// voice score or the voice talk are under way. The process runs from a
// program folder of its own whose version.ini points at the server.
#include "replayroom/ReplayRoom.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AImageButton.h>
#include "widgets/ALoadingPage.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "services/KWOPreloadManager.h"
#include "classroom/LivingRoomTitle.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <LatePageEvent.h>
#include <LogCapture.h>
#include <OwnProgramFolder.h>
#include <QtTestHelpers.h>
#include <SchoolSim.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QJsonDocument>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::waitUntil;

namespace {

// Path of the topic detail request on the local server. topicRequests() counts the calls to it,
// and the last window-deletion test delays its answer.
const char *const kTopicPath = "/tav/learning/studentWin/user/live/interact/topic/detail";
// One server serves the whole suite. It is built once in SetUpTestSuite, and its routes and
// recorded requests are reset before each test instead of starting it anew.
std::unique_ptr<testsupport::SchoolSim> g_sim;

// Builds the text of a classroom message. The code stands inside the text as well as being passed
// beside it by send(), so both have to agree.
QString message(int code, const QJsonObject &data)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"code", code}, {"data", data}}).toJson(QJsonDocument::Compact));
}

// The data of a pushed exercise. The topic type and layout choose the page, while source 4 asks
// for the game page instead. The fixed ids "q-7" and "log-7" are what the tests later look for in
// requests, page data and dots.
QJsonObject exercise(int topicType, int layoutId, int source = 1)
{
    return QJsonObject{{"topicType", topicType},
                       {"layoutId", layoutId},
                       {"interactType", 3},
                       {"exciseId", "q-7"},
                       {"exciseLogId", "log-7"},
                       {"source", source},
                       {"onlineUrl", "https://games.test/q-7/index.html"}};
}

// Works only for a spy on a signal whose first argument is a JSON object, such as sigAddDot_Y. The
// order of the ids is the order of sending, so a comparison with a list checks both.
QStringList dotIds(const QSignalSpy &spy)
{
    QStringList ids;
    for (const QList<QVariant> &args : spy)
        ids << args.at(0).toJsonObject().value("eventId").toString();
    return ids;
}

// Counts the labels lying directly on the main area. Labels deeper down, inside the title for
// example, are left out because the search does not descend.
int flyingDiamonds(ReplayRoom *room)
{
    // Landed diamonds are deleted later; outside an event loop that is now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return room->mainBackWidget()->findChildren<ABorderLabel *>(QString(), Qt::FindDirectChildrenOnly).size();
}

// The exercise is kept as a property of the application, not of the window. An unset property
// gives an empty object here.
QJsonObject storedExercise()
{
    return qApp->property("replayExerciseInfo").toJsonValue().toObject();
}

// Fixture that gives each test a fresh, shown replay window, a signed-in session and a server with
// its default routes. Tests push messages with send() and then look at the window's pages, the
// application's properties and the requests the server recorded.
class ReplayExercises : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The suite's set-up may run again in the same process when tests are repeated. The server
        // and the address already written to version.ini are then kept.
        if (g_sim)
            return;
        g_sim = std::make_unique<testsupport::SchoolSim>();
        ASSERT_TRUE(g_sim->ok());
        const std::string folder = calyxtest::programFolder();
        ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
        // The temporary stream closes at the end of the statement, so the address is on disk
        // before the first window is built.
        std::ofstream(folder + "/version.ini") << "[Host]\ncloudHost=" << g_sim->baseUrl() << "\n";
    }

    // The session is set before the window is built, so that the window finds it from its
    // constructor on. Application properties outlive a window, so values a former test changed are
    // set again here.
    void SetUp() override
    {
        ASSERT_TRUE(g_sim->resetRoutes());
        ASSERT_TRUE(g_sim->clearRequests());
        const std::pair<const char *, const char *> session[] = {
            {"token", "tok-replay"}, {"userId", "u-1"},       {"deviceId", "dev-1"},      {"qvzStudentId", "30001"},
            {"ryId", "ry-1"},        {"courseId", "c-1"},     {"diyLessonId", "d-1"},     {"classId", "k-1"},
            {"roomId", "880001"},    {"courseTypeFlag", "1"}, {"studentShowName", "小明"}};
        for (const auto &p : session)
            qApp->setProperty(p.first, QString::fromUtf8(p.second));
        // Starting point for the gold sums in the tests below: 10, then 13 after 3 earned, then 20
        // after 7 more.
        qApp->setProperty("lessonGoldNum", 10);
        qApp->setProperty("exerciseHost", "https://games.test");
        qApp->setProperty("replayExerciseInfo", QVariant());
        room = std::make_unique<ReplayRoom>(nullptr);
        room->resize(1434, 810);
        room->show();
    }

    // The window goes first, while the exercise host is still set. The other properties stay and
    // are overwritten by the next SetUp.
    void TearDown() override
    {
        room.reset();
        qApp->setProperty("exerciseHost", QVariant());
    }

    // Calls the slot directly instead of through a signal, so whatever the window does at once can
    // be checked on the next line. Only server answers and animations need a wait.
    void send(int code, const QJsonObject &data) { room->slotOnSignalMsg(code, message(code, data)); }
    static int topicRequests() { return jsonArray(g_sim->requests(kTopicPath)).size(); }

    std::unique_ptr<ReplayRoom> room;
};

// Runs a table of topic and layout pairs. Topic 7 opens the voice score with layout 4 but the
// question page with layout 1, and topic 10 opens the voice talk. The last case repeats 7/4 with
// the numbers sent as text and must end the same way.
TEST_F(ReplayExercises, EachTopicOpensItsOwnPage)
{
    struct Case
    {
        int topicType;
        int layoutId;
        bool voiceScore;
        bool voiceTalk;
        bool questionPage;
        bool asText = false;
    };
    for (const Case &c :
         {Case{7, 4, true, false, false}, Case{7, 1, false, false, true}, Case{10, 0, false, true, false},
          Case{1, 4, false, false, true}, Case{7, 4, true, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.topicType << "/" << c.layoutId << (c.asText ? " as text" : ""));
        // The new window is built before the assignment deletes the old one, so two windows exist
        // for a moment. The requests are cleared afterwards, so that the count of one below
        // belongs to this case alone.
        room = std::make_unique<ReplayRoom>(nullptr);
        room->resize(1434, 810);
        room->show();
        ASSERT_TRUE(g_sim->clearRequests());
        QSignalSpy dots(room.get(), &ReplayRoom::sigAddDot_Y);
        QJsonObject data = exercise(c.topicType, c.layoutId);
        if (c.asText) {
            data.insert("topicType", QString::number(c.topicType));
            data.insert("layoutId", QString::number(c.layoutId));
        }
        send(1000101, data);

        // The stored exercise is the message's data plus checkAnswer 2, and nothing is converted:
        // in the text case the topic type stays "7", which does not equal the number 7 in this
        // comparison.
        QJsonObject stored = data;
        stored.insert("checkAnswer", 2);
        EXPECT_EQ(storedExercise(), stored);
        EXPECT_EQ(room->voiceScoreWidget() != nullptr, c.voiceScore);
        EXPECT_EQ(room->voiceTalkWidget() != nullptr, c.voiceTalk);
        EXPECT_EQ(room->loadingPage() != nullptr, c.questionPage) << "the loading page goes with the question page";
        EXPECT_EQ(dots.count(), c.questionPage ? 1 : 0);
        if (c.questionPage) {
            const QJsonObject dot = dots.first().at(0).toJsonObject();
            EXPECT_EQ(dot.value("eventId").toString(), "interactiveNALoadUrlBySignal");
            EXPECT_EQ(dot.value("messageId").toString(), "log-7");
            EXPECT_EQ(dot.value("liveType").toInt(), 2);
            const QJsonObject loaded = room->questionWidget()->exerciseData();
            EXPECT_EQ(loaded.value("playType").toInt(), 2) << "replay mode";
            EXPECT_EQ(loaded.value("checkAnswer").toInt(), 2);
            EXPECT_EQ(room->loadingPage()->size(), room->mainBackWidget()->size());
            EXPECT_FALSE(room->questionWidget()->isVisible()) << "shown once loaded";
        }
        if (c.voiceScore) {
            AVoiceScoreWidget *score = room->voiceScoreWidget();
            EXPECT_EQ(score->property("mapData").toJsonObject(), stored);
            EXPECT_EQ(score->height(), 260);
            EXPECT_EQ(score->parentWidget(), room->mainBackWidget()) << "placed in the overlay grid";
            ASSERT_TRUE(waitUntil([] { return topicRequests() == 1; }));
            // The server records each request as an object whose body is itself JSON text, hence
            // the second parse.
            const QJsonObject body = jsonObject(
                jsonArray(g_sim->requests(kTopicPath)).first().toObject().value("body").toString().toStdString());
            EXPECT_EQ(body.value("topicId").toString(), "q-7");
        }
        if (c.voiceTalk) {
            AVoiceTalkController *talk = room->voiceTalkController();
            ASSERT_NE(talk, nullptr);
            EXPECT_TRUE(talk->isLocalRecordMode()) << "a replay joins no temporary group";
            EXPECT_EQ(room->voiceTalkWidget()->geometry(), room->mainBackWidget()->rect());
            EXPECT_TRUE(room->voiceTalkWidget()->isVisible());
            // Waits for the request to reach the server before the take-back, so that the talk is
            // really under way when it is withdrawn.
            ASSERT_TRUE(waitUntil([] { return topicRequests() == 1; }));

            // Taken back: the pop-up goes, the controller stays for the next talk.
            send(1000102, exercise(10, 0));
            ASSERT_TRUE(waitUntil([&] { return room->voiceTalkWidget() == nullptr; }));
            EXPECT_EQ(room->voiceTalkController(), talk);
        }
    }
}

// Leaving a replay takes the exercise's loading page and a voice talk along,
// so that the next replay opens on its own video.
TEST_F(ReplayExercises, LeavingTakesTheLoadingPageAndTheVoiceTalkAlong)
{
    // Two exercises are sent without a take-back between them, so the loading page and the voice
    // talk are both open when the room is left.
    send(1000101, exercise(1, 4));
    // The guarded pointer turns null when the page is deleted, which tells a deleted page from one
    // merely hidden or forgotten by the window.
    QPointer<ALoadingPage> loading = room->loadingPage();
    ASSERT_FALSE(loading.isNull());
    send(1000101, exercise(10, 0));
    QPointer<AVoiceTalkWidget> talk = room->voiceTalkWidget();
    ASSERT_FALSE(talk.isNull());
    // The talk's topic data has to arrive first. Otherwise its being empty at the end would prove
    // nothing about the talk having been ended.
    ASSERT_TRUE(waitUntil([&] { return !room->voiceTalkController()->topicData().isEmpty(); }));

    room->beforeLeaveRoom(false);
    EXPECT_TRUE(loading.isNull());
    EXPECT_EQ(room->loadingPage(), nullptr);
    EXPECT_EQ(room->voiceTalkWidget(), nullptr);
    // The pop-up may already be deleted or may still await its deletion. Both are right at this
    // point, as long as it no longer shows.
    EXPECT_FALSE(!talk.isNull() && talk->isVisible());
    // It goes once the event loop comes round; outside one that is now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(talk.isNull());
    EXPECT_TRUE(room->voiceTalkController()->topicData().isEmpty()) << "the talk was ended";
}

// The exercise's loading page never outlives its exercise: the take-back ends
// one whose page never said it had loaded. Its close button gives back the
// title and the tools it covered, and a page that loads after the close
// stays out of the way.
TEST_F(ReplayExercises, TheLoadingPageEndsWithItsExerciseAndItsCloseGivesTheWayBack)
{
    qApp->setProperty("isHideTitle", true);
    send(1000101, exercise(1, 0));
    QPointer<ALoadingPage> loading = room->loadingPage();
    ASSERT_FALSE(loading.isNull());
    // No load signal was sent since the exercise came, so only the take-back itself can have
    // removed the loading page.
    send(1000102, exercise(1, 0));
    EXPECT_TRUE(loading.isNull()) << "the take-back left the loading page over the replay";
    const QString shots = QString::fromUtf8(KWO_REPLAY_SCREENSHOTS);
    QDir().mkpath(shots);
    room->grab().save(shots + QStringLiteral("/exerciseTakenBack.png"));

    send(1000101, exercise(1, 0));
    loading = room->loadingPage();
    ASSERT_FALSE(loading.isNull());
    // Hides the title beforehand, so that its being visible after the click can only come from the
    // close.
    room->setToolsVisible(false);
    ASSERT_TRUE(room->title()->isHidden());
    QTest::mouseClick(loading->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(room->title()->isVisible()) << "the close gives the title back";
    const QPoint titleCentre = room->title()->mapTo(room->mainBackWidget(), room->title()->rect().center());
    QWidget *atTitle = room->mainBackWidget()->childAt(titleCentre);
    // childAt gives the deepest widget at the point, which may be a child of the title. Either the
    // title or something within it shows that no page lies on top.
    EXPECT_TRUE(atTitle == room->title() || room->title()->isAncestorOf(atTitle)) << "nothing covers the title";
    room->grab().save(shots + QStringLiteral("/exerciseLoadingClosed.png"));

    // Plays the part of a page that finishes loading late. The closed loading page has to count as
    // a refusal of the question page too.
    emit room->questionWidget()->signalH5LoadFinished();
    EXPECT_FALSE(room->questionWidget()->isVisible()) << "a page loaded after the close stays hidden";
    // The property belongs to the application and SetUp does not reset it, so it would otherwise
    // reach the following tests.
    qApp->setProperty("isHideTitle", QVariant());
}

// Follows checkAnswer through an answer: 2 when the exercise arrives, 1 in the stored exercise
// once the answer is complete, and 1 in the page only after it reloads from the stored exercise.
TEST_F(ReplayExercises, AReloadAfterACompleteAnswerLoadsTheAnsweredQuestion)
{
    QSignalSpy dots(room.get(), &ReplayRoom::sigAddDot_Y);
    send(1000101, exercise(1, 0));
    InteractQuestionWidget *page = room->questionWidget();
    ASSERT_EQ(page->exerciseData().value("checkAnswer").toInt(), 2);

    // Loaded: the loading page goes and the page covers the main area.
    emit page->signalH5LoadFinished();
    EXPECT_EQ(room->loadingPage(), nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), InteractWindowGeometry::forContainer(room->mainBackWidget()->size()));

    emit page->signalCompleteAnswer();
    EXPECT_EQ(storedExercise().value("checkAnswer").toInt(), 1);
    emit page->signalReload();
    EXPECT_EQ(page->exerciseData().value("checkAnswer").toInt(), 1);
    EXPECT_EQ(page->exerciseData().value("questionId").toString(), "q-7");
    ASSERT_NE(room->loadingPage(), nullptr);

    // The student closes the loading page; the take-back closes the page.
    QPointer<ALoadingPage> loading = room->loadingPage();
    emit loading->sigCloseButtonClicked();
    EXPECT_FALSE(loading->isVisible());
    send(1000102, exercise(1, 0));
    EXPECT_FALSE(page->isVisible());
    // The list is exact, so the reload in between must not have reported a second load.
    EXPECT_EQ(dotIds(dots), (QStringList{"interactiveNALoadUrlBySignal", "interactiveNAReceiveTakeBackSignal"}));

    // Data that is not an object loads nothing.
    testsupport::LogCapture log;
    // Called past the message slot, because send() can only carry an object as data. The page has
    // to keep the exercise it had.
    room->OnEserciseSend(QJsonValue("not an exercise"));
    EXPECT_TRUE(log.has("OnEserciseSend:failed."));
    EXPECT_EQ(page->exerciseData().value("checkAnswer").toInt(), 1);
}

TEST_F(ReplayExercises, ATakeBackWithTheGamePageOpenClosesOnlyTheGamePage)
{
    // Without a preload manager no game page opens.
    send(1000101, exercise(1, 0, 4));
    EXPECT_FALSE(room->isGameWidgetShown());
    EXPECT_FALSE(room->gameWidget()->isVisible());

    KWOPreloadManager preload;
    room->setPreloadManager(&preload);
    // The order matters: the voice score is open first and the game comes over it, so the
    // take-backs below have two things to choose from.
    send(1000101, exercise(7, 4));    // a voice score under way
    send(1000101, exercise(1, 0, 4)); // then a game
    ASSERT_TRUE(room->isGameWidgetShown());
    AWebInteractWidget *game = room->gameWidget();
    EXPECT_TRUE(game->isVisible());
    EXPECT_EQ(game->url(), "https://games.test/q-7/index.html") << "nothing preloaded: the online page";
    const QVariantMap pageData = game->paraData().value("pageData").toMap();
    EXPECT_EQ(pageData.value("playType").toInt(), 2);
    EXPECT_EQ(pageData.value("questionId").toString(), "q-7");
    EXPECT_EQ(pageData.value("diamondCount").toInt(), 10);
    EXPECT_EQ(game->geometry(), InteractWindowGeometry::forContainer(room->mainBackWidget()->size()));

    QPointer<AVoiceScoreWidget> score = room->voiceScoreWidget();
    ASSERT_FALSE(score.isNull());
    // The message names topic 7 with layout 4, the voice score, yet the game closes. What is open
    // decides, not the topic in the message, and the same message sent again then reaches the
    // voice score.
    send(1000102, exercise(7, 4));
    EXPECT_FALSE(room->isGameWidgetShown());
    EXPECT_FALSE(game->isVisible());
    EXPECT_FALSE(score.isNull()) << "the voice score stays";
    send(1000102, exercise(7, 4));
    EXPECT_TRUE(score.isNull()) << "the next take-back ends the voice score";
}

// The game page of a recorded message opens only on the school's exercise
// host (any spelling of it); another host, another port or scheme, or an
// address that only looks like it, is not opened.
TEST_F(ReplayExercises, AGamePageOpensOnlyOnTheSchoolsOwnHost)
{
    KWOPreloadManager preload;
    room->setPreloadManager(&preload);
    const struct
    {
        const char *url;
        bool opens;
    } cases[] = {
        {"https://games.test/q-7/index.html?a=1", true},
        {"HTTPS://Games.Test:443/q-7/", true},
        {"https://evil.test/q-7/index.html", false},
        {"https://games.test.evil.test/q-7/", false},
        {"https://games.test@evil.test/q-7/", false},
        {"http://games.test/q-7/", false},
        {"https://games.test:8443/q-7/", false},
        {"file:///etc/hostname", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        QJsonObject data = exercise(1, 0, 4);
        data.insert("onlineUrl", c.url);
        send(1000101, data);
        EXPECT_EQ(room->isGameWidgetShown(), c.opens);
        if (c.opens) {
            // The address is compared in a normal form but opened as it was written, capitals and
            // port included.
            EXPECT_EQ(room->gameWidget()->url(), c.url);
            // Closes the game so that the next case starts without one. Otherwise a refused
            // address would seem to have opened.
            send(1000102, exercise(1, 0, 4));
        }
        EXPECT_FALSE(room->isGameWidgetShown());
    }
}

TEST_F(ReplayExercises, EarnedGoldFliesAtMostFiveDiamondsAndCountsInFull)
{
    send(1000101, exercise(7, 4));
    AVoiceScoreWidget *score = room->voiceScoreWidget();
    ASSERT_NE(score, nullptr);
    // The flight takes a start point in screen coordinates and turns it back into the main area's
    // own, which is why (600, 500) returns as the first key value.
    const QPoint from = room->mainBackWidget()->mapToGlobal(QPoint(600, 500));

    emit score->sigGoldPosAnimationFinihsed(from, 3);
    QParallelAnimationGroup *group = room->goldAnimation();
    ASSERT_NE(group, nullptr);
    QList<int> durations;
    for (int i = 0; i < group->animationCount(); ++i)
        durations << group->animationAt(i)->duration();
    // One animation per diamond, each with its own length, so the diamonds land one after another.
    EXPECT_EQ(durations, (QList<int>{700, 600, 800}));
    auto *first = qobject_cast<QPropertyAnimation *>(group->animationAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->keyValueAt(0).toPoint(), QPoint(600, 500));
    // A tenth of the way along, the diamond is 40 px left of and above its start: (600 - 40, 500 -
    // 40). Only then does it head for the title.
    EXPECT_EQ(first->keyValueAt(0.1).toPoint(), QPoint(560, 460));
    // The title gives its gold position on the screen. Subtracting the main area's origin yields
    // the end point in the coordinates the labels move in.
    EXPECT_EQ(first->keyValueAt(1).toPoint(),
              room->title()->getGoldPosition() - room->mainBackWidget()->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(flyingDiamonds(room.get()), 3);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 13);

    // A new flight replaces the last one.
    room->showGoldAnimation(from, 7);
    ASSERT_NE(room->goldAnimation(), nullptr);
    // Seven gold pieces fly as five diamonds, but the sum grows by the full seven: 13 + 7 = 20.
    EXPECT_EQ(room->goldAnimation()->animationCount(), 5);
    EXPECT_TRUE(waitUntil([&] { return flyingDiamonds(room.get()) == 5; }));
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 20);

    room->showGoldAnimation(from, 0);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 20);

    // The lesson's gold stops at the int range.
    qApp->setProperty("lessonGoldNum", 2147483640);
    // The plain sum of 2147483640 and 2147483647 does not fit an int. The total has to stop at
    // 2147483647 rather than wrap to a negative number.
    room->showGoldAnimation(from, 2147483647);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 2147483647);
    EXPECT_TRUE(waitUntil([&] { return flyingDiamonds(room.get()) == 0; })) << "landed diamonds go";
}

// For the question page, the voice score and the voice talk in turn, a game page and a gold flight
// are started on top and the window is deleted at once. Late answers and pending deletions then
// have to find nothing that still points to it.
TEST_F(ReplayExercises, DeletingTheWindowWhileItsPagesAndVoiceAreUnderWayEndsCleanly)
{
    // The network object is not part of the window, so a spy on it still sees answers that arrive
    // after the window has gone.
    QObject *http = KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject();
    for (int topicType : {1, 7, 10}) {
        SCOPED_TRACE(topicType);
        // The 300 ms delay makes the answer come after the window is deleted. With an immediate
        // answer the test could miss that order.
        ASSERT_TRUE(g_sim->addRoute(std::string(R"({"method":"POST","path":")") + kTopicPath
                                    + R"(","delayMs":300,"json":{"success":true,"code":0,"data":{}}})"));
        room = std::make_unique<ReplayRoom>(nullptr);
        room->show();
        KWOPreloadManager preload;
        room->setPreloadManager(&preload);
        QSignalSpy answered(http, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
        send(1000101, exercise(topicType, 4));
        send(1000101, exercise(1, 0, 4));
        room->showGoldAnimation(QPoint(10, 10), 2);
        room.reset();
        // The voice topics 7 and 10 ask the server for the topic's detail, so their answer is
        // awaited. Topic 1 is not waited for.
        if (topicType != 1) {
            ASSERT_TRUE(waitUntil([&] { return !answered.isEmpty(); }));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removes the delayed route, so the next round adds its own to the default ones.
        ASSERT_TRUE(g_sim->resetRoutes());
    }
}

} // namespace

// Every web page of the replay, once taken back: an event of its page that
// comes after the take-back (loaded, "closeLoading", "isReady", a script
// call) leaves it hidden, as the page of an exercise whose script was still
// running when the teacher took it back; it counts only for a page now
// asked for. A page asked for still shows once it has loaded.
TEST_F(ReplayExercises, APageTakenBackStaysTakenBackWhateverItsPageStillSends)
{
    KWOPreloadManager preload;
    room->setPreloadManager(&preload);
    struct Case
    {
        const char *page;
        QJsonObject exercise;
        // A function rather than a pointer, so that the widget is fetched from the window each
        // time it is needed.
        std::function<QWidget *()> widget;
    };
    const Case cases[] = {
        {"question", exercise(1, 0), [&]() -> QWidget * { return room->questionWidget(); }},
        {"game", exercise(1, 0, 4), [&]() -> QWidget * { return room->gameWidget(); }},
    };
    for (const Case &c : cases) {
        for (const char *event : testsupport::kLatePageEvents) {
            SCOPED_TRACE(std::string(c.page) + ", " + event);
            send(1000101, c.exercise);
            // The take-back follows at once, without the page having loaded, so whatever the event
            // below does comes from a page no longer asked for.
            send(1000102, c.exercise);
            testsupport::pageSends(c.widget(), event);
            QCoreApplication::processEvents();
            EXPECT_TRUE(c.widget()->isHidden()) << "a page taken back came back";
            EXPECT_EQ(room->loadingPage(), nullptr);
        }
    }
    // The counterpart to the loop: after all those take-backs a new exercise must still show its
    // page, so the window may not simply ignore load events from now on.
    send(1000101, exercise(1, 0));
    emit room->questionWidget()->signalH5LoadFinished();
    EXPECT_TRUE(room->questionWidget()->isVisible());
    // The manager is a local of this test, while the window lives until TearDown. It is taken from
    // the window before it goes out of scope.
    room->setPreloadManager(nullptr);
}
