// The classroom window's signalling dispatch in a live lesson run by the
// controller against the SDK bridge, our own SDK, a real broker and the
// local school server: the teacher's messages over the real road, the codes
// through the dispatch, the room flags, the recorded lesson's points and the
// restore of a running lesson on entry.
#include "livingroom/LivingRoom.h"

#include "classroom/ClassroomCards.h"
#include "livingroom/LiveBoards.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveGroupClass.h"
#include "livingroom/LiveWebPages.h"
#include "livingroom/SpeakInvitation.h"
#include "widgets/ALoadingPage.h"
#include "interactions/APraiseWidget.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "widgets/AToastWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "interactions/EvaluationWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "services/KWOPreloadManager.h"
#include "rooms/LiveRoomLayout.h"
#include "LivingRoomWindowSessionSupport.h"
#include "LogCapture.h"
#include "interactions/NormalAnswerWidget.h"
#include "rooms/NormalRoom.h"
#include "lesson/VideoUser.h"
#include "interactions/VoteResultWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"

#include "rtcsim/RtcSimControl.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>

#include <map>
#include <memory>

class LivingRoomTestAccess
{
public:
    static ASequenceFramePicturesAnimation *transition(LivingRoom &w) { return w.m_transitionAnimation; }
    static void setGameShown(LivingRoom &w, bool shown) { w.m_pages->m_gameShown = shown; }
    static bool gameShown(LivingRoom &w) { return w.m_pages->isGameShown(); }
    static AWebInteractWidget *gamePage(LivingRoom &w) { return w.m_pages->game(); }
    static ALoadingPage *loadingPage(LivingRoom &w) { return w.m_exercises->loadingPage(); }
    static InteractQuestionWidget *question(LivingRoom &w) { return w.m_exercises->questionWidget(); }
    static EvaluationWidget *evaluation(LivingRoom &w) { return w.m_boards->evaluation(); }
    static AMaskPopWidget *speakInvite(LivingRoom &w) { return w.m_speakInvite->pop(); }
    static QTimer &speakInviteTimer(LivingRoom &w) { return w.m_speakInvite->m_timer; }
    static QTimer &switchRoomTimer(LivingRoom &w) { return w.m_switchRoomTimer; }
    static NormalAnswerWidget *voteCard(LivingRoom &w) { return w.m_cards->answer(); }
    static VoteResultWidget *voteResult(LivingRoom &w) { return w.m_cards->voteResult(); }
    static APraiseWidget *praiseBoard(LivingRoom &w) { return w.m_boards->praise(); }
    static QTimer &groupInitTimer(LivingRoom &w) { return w.m_group->m_initTimer; }
    static void sign(LivingRoom &w) { w.m_boards->showSign(); }
    static AVoiceTalkWidget *voiceTalk(LivingRoom &w) { return w.m_exercises->voiceTalk(); }
    static AVoiceTalkController *voiceTalkController(LivingRoom &w) { return w.m_exercises->voiceTalkController(); }
    static QTimer &signCountDown(LivingRoom &w) { return w.m_boards->m_signCountDown; }
    // The restore of an entry with this live status in the lesson
    // parameters.
    static void restoreWith(LivingRoom &w, const QJsonObject &livingStatus)
    {
        w.m_livingParams.insert(QStringLiteral("livingStatus"), livingStatus);
        w.showLivingRoom();
    }
};

namespace {

using calyxtest::kApp;
using calyxtest::kRoom;
using livingsession::postRoute;
using testsupport::LogCapture;
using testsupport::SdkHarness;
using testsupport::waitUntil;
using Access = LivingRoomTestAccess;

const char *const kWindowProperties[] = {"teacherClassOn", "isHideTitle",    "linkmicStudentId", "praiseLogId",
                                         "handLogId",      "InteractiveEnd", "InteractiveLogId", "exciseLogId",
                                         "exerciseInfo",   "localCombo",     "chatEditFocusIn",  "signCloseTime",
                                         "exerciseHost"};

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString message(int code, const QJsonValue &data)
{
    return text(QJsonObject{{"code", code}, {"data", data}});
}

const QJsonObject kVote{
    {"questionId", "q-1"}, {"interactLogId", "v-1"}, {"interactType", 1}, {"templateCode", "VOTE_TEMPLATE_2"}};

class SignalsSession : public livingsession::WindowSession
{
protected:
    static void SetUpTestSuite()
    {
        ControllerSession::SetUpTestSuite();
        pointNetworkCentreAtServer();
    }

    void SetUp() override
    {
        WindowSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->setRestoreDelayMs(0);
    }

    void TearDown() override
    {
        WindowSession::TearDown();
        for (const char *name : kWindowProperties)
            qApp->setProperty(name, QVariant());
    }

    // The lesson is open, the window entered and its restore has run.
    bool enter()
    {
        return openLesson() && waitUntil([&] { return window->isRoomActive() && window->localUser(); });
    }

    void send(int code, const QJsonValue &data) { window->slotOnSignalMsg(code, message(code, data)); }

    int requests(const std::string &path) { return serverRequests(path).size(); }

    LiveRoomLayout *layout() const { return static_cast<LiveRoomLayout *>(window->normalRoom()->current()); }

    QString toastText() const { return AToastWidget::instance()->displayedText(); }
};

// The teacher publishes on the room's topic; only well-formed messages of a
// known code change the classroom, in the order they were sent.
TEST_F(SignalsSession, TeacherMessagesOverTheRealRoad)
{
    ASSERT_TRUE(enter());
    const auto teacher = [](int type, const std::string &code, const QString &body) {
        return SdkHarness::teacherText(type, code, body.toStdString());
    };
    // Once the student hears the room.
    ASSERT_TRUE(publishUntil(teacher(1000013, "ready", message(1000013, QJsonObject{{"logId", "ready"}})),
                             [] { return qApp->property("praiseLogId").toString() == "ready"; }));
    settle(200);
    LogCapture log;
    ASSERT_TRUE(harness().publishLines(
        harness().downTopic(), {teacher(1000005, "text", "not json"), teacher(1000005, "nodata", R"({"code":1000005})"),
                                teacher(1000099, "unknown", message(1000099, QJsonObject{{"logId", "x"}})),
                                teacher(1000013, "after", message(1000013, QJsonObject{{"logId", "after"}}))}));
    ASSERT_TRUE(waitUntil([] { return qApp->property("praiseLogId").toString() == "after"; }));
    EXPECT_EQ(log.count("message ignored"), 2) << log.text().toStdString();
    EXPECT_TRUE(log.has("not a JSON object"));
    EXPECT_TRUE(log.has("no \"code\" or no \"data\""));
    EXPECT_EQ(Access::voteCard(*window), nullptr);

    // A vote opens its card over the video area.
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    ASSERT_TRUE(harness().publish(harness().downTopic(), teacher(1000005, "vote", message(1000005, kVote))));
    ASSERT_TRUE(waitUntil([&] { return Access::voteCard(*window) != nullptr; }));
    NormalAnswerWidget *card = Access::voteCard(*window);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->geometry(), window->videoRect());
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_66");
    EXPECT_EQ(QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object().value("interactLogId"), "v-1");

    // Its end with nothing submitted: the statistics card and the combo.
    ASSERT_FALSE(card->isSubmitted());
    ASSERT_TRUE(harness().publish(harness().downTopic(),
                                  teacher(1000006, "end", message(1000006, QJsonObject{{"interactLogId", "v-1"}}))));
    ASSERT_TRUE(waitUntil([&] { return Access::voteResult(*window) && Access::voteResult(*window)->isVisible(); }));
    EXPECT_EQ(Access::voteCard(*window), nullptr);
    ASSERT_TRUE(waitUntil([&] { return requests("combo/getComboData") == 1; }));
    EXPECT_TRUE(qApp->property("InteractiveEnd").toBool());
}

// The codes that store an id or ask the school server go through the
// dispatch; a missing id is stored as an empty text.
TEST_F(SignalsSession, CodesStoreIdsAndAskTheServer)
{
    ASSERT_TRUE(enter());
    struct Stored
    {
        int code;
        QJsonObject data;
        const char *property;
        QString expected;
    };
    const Stored stored[] = {
        {1000017, {{"logId", 55}}, "linkmicLogId", "55"},
        {1000031, {{"logId", "57"}}, "linkmicLogId", "57"},
        {1000019, {{"logId", "56"}, {"qvzStudentId", 9}}, "linkmicStudentId", "9"},
        {1000008, {{"logId", 7}}, "handLogId", "7"},
        {1000013, {{"logId", "p-1"}}, "praiseLogId", "p-1"},
        {1000013, {}, "praiseLogId", ""},
    };
    for (const Stored &row : stored) {
        send(row.code, row.data);
        EXPECT_EQ(qApp->property(row.property).toString(), row.expected) << row.code;
    }

    struct Asked
    {
        int code;
        QJsonObject data;
        std::string path;
    };
    const Asked asked[] = {
        {1000010, {{"logId", 8}}, "user/live/group/getSpeakResult"},
        {1000016, {}, "user/live/group/getFinalPkResult"},
        {1000035, {}, "user/course/evaluation/pop"},
    };
    for (const Asked &row : asked) {
        const int before = requests(row.path);
        send(row.code, row.data);
        EXPECT_TRUE(waitUntil([&] { return requests(row.path) == before + 1; })) << row.path;
    }
    EXPECT_EQ(qApp->property("handLogId").toString(), "8");
}

// A message that lacks an id its request needs (missing, empty, or neither a
// number nor a text) asks the school for nothing and says so in the log; it
// makes no link-mic member and opens no question page.
TEST_F(SignalsSession, RequestsThatNeedAnIdTheMessageLacksAreSkipped)
{
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitUntil([&] { return controller->getVideoUser("tav_s_2") != nullptr; }));
    settle(200);
    const int members = controller->getVideoUsers().size();
    const std::string paths[] = {"user/live/group/getSpeakResult", "user/live/group/getPkResult", "combo/getComboData",
                                 "user/live/interact/vote/stat"};
    std::map<std::string, int> before;
    for (const std::string &path : paths)
        before[path] = requests(path);

    const QJsonValue lacking[] = {
        QJsonValue(QJsonValue::Undefined), true, false, QJsonValue(), QString(), QJsonObject{{"id", 1}}, QJsonArray{1}};
    LogCapture log;
    for (const QJsonValue &id : lacking) {
        SCOPED_TRACE(QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact)).toStdString());
        const auto with = [&](QJsonObject data, const char *key) {
            if (!id.isUndefined())
                data.insert(QLatin1String(key), id);
            return data;
        };
        // The speaking start, the vote's end, a question and its end, a
        // student's link-mic turn.
        send(1000010, with({}, "logId"));
        send(1000005, kVote);
        send(1000006, with({}, "interactLogId"));
        send(1000101, with({{"exciseLogId", 5}, {"source", 1}, {"topicType", 1}}, "exciseId"));
        send(1000102, with({{"topicType", 1}}, "exciseLogId"));
        send(1000019, with({{"logId", 3}, {"studentName", "访客"}}, "qvzStudentId"));
        EXPECT_EQ(controller->getVideoUsers().size(), members);
        EXPECT_EQ(controller->getLinkmicUser(), nullptr);
        EXPECT_EQ(Access::question(*window)->exerciseUrl(), "");
        EXPECT_EQ(Access::loadingPage(*window), nullptr);
    }
    settle(500);
    for (const std::string &path : paths)
        EXPECT_EQ(requests(path), before[path]) << path;
    for (const char *line : {"speaking started without a log id", "OnVoteEnd: no interact log id",
                             "OnEserciseSend: no exercise id", "OnEserciseEnd: no exercise log id",
                             "getSignalPkResult no exercise log id", "onStudentLinkmicStarted no student id"})
        EXPECT_TRUE(log.has(line)) << line;
}

// An id beyond a short plain text drops its message with one line: it
// reaches no property, no request and no log whole.
TEST_F(SignalsSession, LongIdsDropTheirMessage)
{
    ASSERT_TRUE(enter());
    // The entry's praise status opens its board first.
    ASSERT_TRUE(waitUntil([&] { return requests("user/live/praise/getPraiseList") == 1; }));
    settle(200);
    qApp->setProperty("praiseLogId", "p-0");
    qApp->setProperty("handLogId", "h-0");
    const QString huge(900 * 1024, QLatin1Char('9'));
    LogCapture log;
    send(1000013, QJsonObject{{"logId", huge}});
    send(1000008, QJsonObject{{"logId", "h 1"}});
    send(1000010, QJsonObject{{"logId", huge}});
    send(1000019, QJsonObject{{"logId", "1"}, {"qvzStudentId", huge}});
    settle(300);
    EXPECT_EQ(log.count("message ignored"), 4) << log.text().left(2000).toStdString();
    EXPECT_LT(log.text().size(), 64 * 1024);
    EXPECT_EQ(qApp->property("praiseLogId").toString(), "p-0");
    EXPECT_EQ(qApp->property("handLogId").toString(), "h-0");
    EXPECT_EQ(requests("user/live/praise/getPraiseList"), 1);
    EXPECT_EQ(requests("user/live/group/getSpeakResult"), 0);
    EXPECT_EQ(controller->getVideoUser("tav_s_" + huge), nullptr);
}

// Link-mic turns of students the room does not know: one member stands for
// the current one and goes when its turn ends; known members stay.
TEST_F(SignalsSession, LinkmicOfUnknownStudentsKeepsOneMember)
{
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitUntil([&] { return controller->getVideoUser("tav_s_2") != nullptr; }));
    const int known = controller->getVideoUsers().size();
    for (int id = 100; id < 300; ++id)
        send(1000019, QJsonObject{{"logId", id}, {"qvzStudentId", id}, {"studentName", "访客"}});
    EXPECT_EQ(controller->getVideoUsers().size(), known + 1);
    VideoUser *guest = controller->getVideoUser("tav_s_299");
    ASSERT_NE(guest, nullptr);
    EXPECT_TRUE(guest->isLectureLinkmic());
    EXPECT_EQ(controller->getLinkmicUser(), guest);
    send(1000020, QJsonObject{{"logId", 299}, {"qvzStudentId", 299}});
    EXPECT_EQ(controller->getVideoUsers().size(), known);
    EXPECT_EQ(controller->getVideoUser("tav_s_299"), nullptr);
    EXPECT_EQ(controller->getLinkmicUser(), nullptr);

    // A known classmate's turn keeps the classmate.
    send(1000019, QJsonObject{{"logId", 7}, {"qvzStudentId", 2}});
    send(1000020, QJsonObject{{"logId", 7}, {"qvzStudentId", 2}});
    EXPECT_NE(controller->getVideoUser("tav_s_2"), nullptr);
    EXPECT_EQ(controller->getVideoUsers().size(), known);
}

// A combo of the local student goes to the window's own count, any other
// member's to that member; an unknown student changes nothing.
TEST_F(SignalsSession, ComboGoesToTheMember)
{
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitUntil([&] { return controller->getVideoUser("tav_s_2") != nullptr; }));
    VideoUser *other = controller->getVideoUser("tav_s_2");
    send(1050008, QJsonObject{{"qvzStudentId", "1"}, {"comboCount", "4"}});
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);
    EXPECT_EQ(other->getCombo(), 0);
    send(1050008, QJsonObject{{"qvzStudentId", 2}, {"comboCount", 3}});
    EXPECT_EQ(other->getCombo(), 3);
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);
    send(1050008, QJsonObject{{"qvzStudentId", 99}, {"comboCount", 6}});
    EXPECT_EQ(other->getCombo(), 3);
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);
}

// The teacher's answer to a speech request: with a microphone the student
// speaks, without one the toast says so.
TEST_F(SignalsSession, SpeechRequestAnswers)
{
    ASSERT_TRUE(enter());
    VideoUser *me = window->localUser();
    me->setEnableAudio(false, false);
    testsupport::LogCapture log;
    send(1000037, QJsonObject());
    EXPECT_EQ(toastText(), "老师已同意发言，快和老师交流吧~");
    EXPECT_TRUE(me->isEnableAudio());
    send(1000038, QJsonObject());
    EXPECT_EQ(toastText(), "老师没有同意你的发言请求，先认真听讲吧~");
    // The branches' log lines name the function they are written in, and
    // the code by its name.
    EXPECT_TRUE(log.has("LivingRoom::runSignalBranch code: == SpeakRequestAgreed")) << log.text().toStdString();
    EXPECT_TRUE(log.has("LivingRoom::runSignalBranch code: == SpeakRequestRefused")) << log.text().toStdString();
    EXPECT_FALSE(log.has("LivingRoom::slotOnSignalMsg code:")) << log.text().toStdString();

    for (const rtcsim::Device &mic : rtcsim::control::devices(0))
        rtcsim::control::unplugDevice(0, mic.id);
    ASSERT_FALSE(me->isMicEnable());
    send(1000037, QJsonObject());
    EXPECT_EQ(toastText(), "麦克风已损坏");
}

// The lecturer ends an exercise: a shown game page is only closed; else the
// end is recorded, traced and its PK result asked for.
TEST_F(SignalsSession, ExerciseEnd)
{
    ASSERT_TRUE(enter());
    const std::string pk = "user/live/group/getPkResult";
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot_Y);

    // A web game opens its page (not preloaded: the online address) and its
    // end only closes it.
    KWOPreloadManager preloads;
    window->setPreloadManager(&preloads);
    // Only pages of the school's exercise host open.
    qApp->setProperty("exerciseHost", "https://games.example/");
    send(
        1000101,
        QJsonObject{{"exciseId", 101}, {"exciseLogId", 71}, {"source", 4}, {"onlineUrl", "https://games.example/101"}});
    ASSERT_TRUE(Access::gameShown(*window));
    EXPECT_EQ(Access::gamePage(*window)->url(), "https://games.example/101");
    send(1000102, QJsonObject{{"exciseLogId", 71}, {"topicType", 1}});
    EXPECT_FALSE(Access::gameShown(*window));
    settle(300);
    EXPECT_EQ(requests(pk), 0);
    EXPECT_FALSE(qApp->property("InteractiveEnd").isValid());
    EXPECT_TRUE(dots.isEmpty());

    // Voice scoring is layout 4 only: layout 3 ends as an ordinary question.
    for (const int layoutId : {3, 1}) {
        qApp->setProperty("InteractiveEnd", false);
        dots.clear();
        const int before = requests(pk);
        send(1000102, QJsonObject{{"exciseLogId", 72 + layoutId}, {"topicType", 7}, {"layoutId", layoutId}});
        EXPECT_TRUE(qApp->property("InteractiveEnd").toBool());
        EXPECT_EQ(qApp->property("InteractiveLogId").toString(), QString::number(72 + layoutId));
        ASSERT_EQ(dots.count(), 1);
        const QJsonObject trace = dots.at(0).at(0).toJsonObject();
        EXPECT_EQ(trace.value("eventId").toString(), "interactiveNAReceiveTakeBackSignal");
        EXPECT_EQ(trace.value("messageId").toString(), QString::number(72 + layoutId));
        ASSERT_TRUE(waitUntil([&] { return requests(pk) == before + 1; }));
    }
    const QJsonObject body = serverBodies(pk).last();
    EXPECT_EQ(body.value("interactLogId").toString(), "73");

    // Voice scoring and a voice talk end without the question's trace.
    dots.clear();
    send(1000102, QJsonObject{{"exciseLogId", 80}, {"topicType", 7}, {"layoutId", 4}});
    send(1000102, QJsonObject{{"exciseLogId", 81}, {"topicType", 10}});
    EXPECT_TRUE(dots.isEmpty());
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "81");
    window->setPreloadManager(nullptr);
}

// A game page open when the student leaves goes with the other pages: the
// next entry of the lesson shows nothing of it, and an exercise's end there
// is that exercise's, not taken for the old page's.
TEST_F(SignalsSession, AGamePageOpenAtTheLeaveGoesWithIt)
{
    ASSERT_TRUE(enter());
    KWOPreloadManager preloads;
    window->setPreloadManager(&preloads);
    qApp->setProperty("exerciseHost", "https://games.example/");
    send(
        1000101,
        QJsonObject{{"exciseId", 101}, {"exciseLogId", 71}, {"source", 4}, {"onlineUrl", "https://games.example/101"}});
    AWebInteractWidget *game = Access::gamePage(*window);
    ASSERT_FALSE(game->isHidden());
    window->beforeLeaveRoom(false);
    EXPECT_TRUE(game->isHidden()) << "the game page stays over the left lesson";
    controller->leaveLivingRoom(false);

    ASSERT_TRUE(enter());
    EXPECT_TRUE(game->isHidden()) << "the game page covers the next entry";
    EXPECT_FALSE(Access::gameShown(*window));
    // A question of the new entry ends as a question.
    qApp->setProperty("InteractiveEnd", false);
    send(1000102, QJsonObject{{"exciseLogId", 72}, {"topicType", 1}});
    EXPECT_TRUE(qApp->property("InteractiveEnd").toBool());
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "72");
    window->setPreloadManager(nullptr);
}

// Class on and off move the room flags; a class-off of the other room
// leaves the layout alone.
TEST_F(SignalsSession, ClassOnAndOffFlags)
{
    ASSERT_TRUE(enter());
    ASSERT_EQ(qApp->property("roomType").toInt(), 1);
    ASSERT_EQ(qApp->property("courseId").toString(), "9001");
    ASSERT_NE(layout(), nullptr);
    ASSERT_NE(layout()->liveStatus(), 3);
    ASSERT_NE(Access::transition(*window), nullptr);
    QObject &transition = *Access::transition(*window);

    // The same class start twice in the lecturer room only refreshes the flags.
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        send(1000001, QJsonObject());
        EXPECT_TRUE(qApp->property("teacherClassOn").toBool());
        EXPECT_EQ(transition.property("livingRoomType").toInt(), 1);
        EXPECT_EQ(transition.property("courseId").toString(), "9001");
        EXPECT_TRUE(transition.property("teacherClassOn").toBool());
    }
    EXPECT_FALSE(log.has("LivingRoom::switchRoom"));
    EXPECT_FALSE(log.has("LivingRoom::playCATransition"));

    // The lecturer's class-off while the student is in the assistant room.
    const int status = layout()->liveStatus();
    qApp->setProperty("roomType", 2);
    send(1000002, QJsonObject());
    EXPECT_FALSE(qApp->property("teacherClassOn").toBool());
    EXPECT_FALSE(transition.property("teacherClassOn").toBool());
    EXPECT_EQ(layout()->liveStatus(), status);
    EXPECT_FALSE(log.has("OnClassOff:"));

    // The assistant's class on and off there.
    send(1000003, QJsonObject());
    EXPECT_EQ(transition.property("livingRoomType").toInt(), 2);
    EXPECT_TRUE(transition.property("assistantClassOn").toBool());
    EXPECT_TRUE(window->localUser()->isTutorTakeLessons());
    send(1000004, QJsonObject());
    EXPECT_EQ(layout()->liveStatus(), 3);
    EXPECT_FALSE(transition.property("assistantClassOn").toBool());
    EXPECT_FALSE(window->localUser()->isTutorTakeLessons());

    // The lecturer's class-off in the lecturer room shows class over.
    qApp->setProperty("roomType", 1);
    send(1000021, QJsonObject());
    EXPECT_TRUE(qApp->property("teacherClassOn").toBool());
    send(1000002, QJsonObject());
    EXPECT_EQ(layout()->liveStatus(), 3);
    EXPECT_FALSE(qApp->property("teacherClassOn").toBool());
}

// A voice talk whose end the broker swallowed (it was down when the
// lecturer ended the talk) ends with the class: class off closes its window
// and ends the talk, in the lecturer's room and in the assistant's; a leave
// does the same.
TEST_F(SignalsSession, ClassOffEndsAVoiceTalkWhoseEndWasLost)
{
    ASSERT_TRUE(enter());
    const QJsonObject talk{{"exciseId", "vt-topic-1"}, {"exciseLogId", "log-77"}, {"source", 3}, {"topicType", 10}};
    const struct
    {
        const char *name;
        int roomType;
        int classOff; // 0: the student leaves instead
    } cases[] = {{"lecturer's class off", 1, 1000002}, {"assistant's class off", 2, 1000004}, {"leave", 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qApp->setProperty("roomType", c.roomType);
        const auto talkShown = [&] { return Access::voiceTalk(*window) && Access::voiceTalk(*window)->isVisible(); };
        ASSERT_TRUE(
            publishUntil(SdkHarness::teacherText(1000101, c.name, message(1000101, talk).toStdString()), talkShown));
        AVoiceTalkController *talkController = Access::voiceTalkController(*window);
        ASSERT_TRUE(waitUntil([&] { return talkController->topicData().contains("topicList"); }, 10000));

        // The end of the talk is sent while the broker is down: it is lost.
        harness().broker().stop();
        harness().publish(
            harness().downTopic(),
            SdkHarness::teacherText(
                1000102, std::string(c.name) + " end",
                message(1000102, QJsonObject{{"exciseLogId", "log-77"}, {"topicType", 10}}).toStdString()));
        settle(500);
        ASSERT_TRUE(harness().broker().restart());
        ASSERT_TRUE(talkShown());

        if (c.classOff) {
            LogCapture log;
            const char *const heard = c.roomType == 1 ? "OnClassOff:" : "OnAssistantClassOff:";
            // Sent again under a new message id until it is heard: the
            // session drops a repeated id, and one that comes while the
            // session fetches what it missed arrives only among the missed
            // messages.
            bool over = false;
            for (int i = 0; i < 40 && !over; ++i) {
                ASSERT_TRUE(harness().publish(
                    harness().downTopic(),
                    SdkHarness::teacherText(c.classOff, std::string(c.name) + " off " + std::to_string(i),
                                            message(c.classOff, QJsonObject()).toStdString())));
                over = waitUntil([&] { return log.has(heard); }, 1000);
            }
            ASSERT_TRUE(over) << "class off never came";
        } else {
            window->beforeLeaveRoom(false);
        }
        EXPECT_EQ(Access::voiceTalk(*window), nullptr) << "the talk's window stays over the room";
        EXPECT_TRUE(talkController->topicData().isEmpty()) << "the talk goes on";
        if (c.classOff)
            send(c.roomType == 1 ? 1000001 : 1000003, QJsonObject()); // the next class
        else
            controller->leaveLivingRoom(false);
    }
}

// A recorded lesson replays five codes from its points; anything else, or a
// point without its separator, is left out.
TEST_F(SignalsSession, RecordedPoints)
{
    ASSERT_TRUE(enter());
    const auto point = [](int code, const QString &body) {
        return QString::number(code) + "|" + text(QJsonObject{{"body", body}, {"time", 12}});
    };
    LogCapture log;
    window->onPendraMsg(1000005, point(1000005, message(1000005, kVote)));
    ASSERT_NE(Access::voteCard(*window), nullptr);
    EXPECT_TRUE(Access::voteCard(*window)->isVisible());

    window->onPendraMsg(1000102, point(1000102, message(1000102, QJsonObject{{"exciseLogId", "r-1"}})));
    EXPECT_TRUE(qApp->property("InteractiveEnd").toBool());
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "r-1");

    window->onPendraMsg(1000102, message(1000102, QJsonObject{{"exciseLogId", "r-2"}}));
    EXPECT_TRUE(log.has("Playback: unknown body format"));
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "r-1");

    // A class start is not replayed, while the same code live is handled.
    QObject &transition = *Access::transition(*window);
    window->onPendraMsg(1000003, point(1000003, message(1000003, QJsonObject())));
    EXPECT_TRUE(log.has("Playback: ignore playback msg:"));
    EXPECT_FALSE(transition.property("assistantClassOn").isValid());
    send(1000003, QJsonObject());
    EXPECT_TRUE(transition.property("assistantClassOn").toBool());
}

// A student entering a running lesson gets its vote back once the window
// has been shown for a moment.
TEST_F(SignalsSession, RestoreOpensTheRunningVote)
{
    const QJsonObject interact{{"teacherRoomExerciseStatus", true},
                               {"interactType", 1},
                               {"interactId", "q-9"},
                               {"teachingExerciseLogId", 901},
                               {"templateCode", "VOTE_TEMPLATE_3"}};
    ASSERT_TRUE(harness().sim().addRoute(postRoute(
        "user/live/v2/status", text(QJsonObject{{"success", true},
                                                {"data", QJsonObject{{"switchStream", 1},
                                                                     {"studentLecturerRoomStatus",
                                                                      QJsonObject{{"teacherRoomLiveStatus", 1},
                                                                                  {"interactStatus", interact}}}}}})
                                   .toStdString())));
    window->setRestoreDelayMs(LivingRoom::RestoreDelayMs);
    ASSERT_TRUE(openLesson());
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(Access::voteCard(*window), nullptr);
    ASSERT_TRUE(waitUntil([&] { return Access::voteCard(*window) != nullptr; }));
    EXPECT_TRUE(window->isRoomActive());
    EXPECT_TRUE(Access::voteCard(*window)->isVisible());
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "901");
    EXPECT_FALSE(qApp->property("InteractiveEnd").toBool());
    EXPECT_EQ(qApp->property("linkmicLogId").toString(), "0");
}

// A web game is reopened only when the student has not answered it yet.
TEST_F(SignalsSession, RestoreOfAWebGame)
{
    ASSERT_TRUE(enter());
    KWOPreloadManager preloads;
    window->setPreloadManager(&preloads);
    qApp->setProperty("exerciseHost", "https://games.example/");
    for (const int answered : {1, 0}) {
        const QJsonObject interact{{"teacherRoomExerciseStatus", true},
                                   {"interactType", 2},
                                   {"interactId", 101},
                                   {"teachingExerciseLogId", "e-" + QString::number(answered)},
                                   {"source", 4},
                                   {"onlineUrl", "https://games.example/101"},
                                   {"answered", answered}};
        Access::restoreWith(*window,
                            QJsonObject{{"studentLecturerRoomStatus", QJsonObject{{"interactStatus", interact}}}});
        EXPECT_EQ(Access::gameShown(*window), answered == 0) << answered;
        EXPECT_EQ(qApp->property("exciseLogId").toString(), "e-" + QString::number(answered));
        const QJsonObject info = qApp->property("exerciseInfo").toJsonObject();
        EXPECT_EQ(info.value("exciseId").toInt(), 101);
        EXPECT_EQ(info.value("source").toInt(), 4);
    }
    window->setPreloadManager(nullptr);
}

// A web question opens under its loading page; the end-of-lesson evaluation
// opens when the server says it pops; the teacher's invitation to talk goes
// away by itself.
TEST_F(SignalsSession, QuestionEvaluationAndInvitation)
{
    ASSERT_TRUE(harness().sim().addRoute(
        postRoute("user/course/evaluation/pop", R"({"success":true,"code":"SUCCESS","data":{"pop":true}})")));
    ASSERT_TRUE(enter());
    send(1000101, QJsonObject{{"exciseId", 102}, {"exciseLogId", 72}, {"source", 1}, {"topicType", 1}});
    EXPECT_FALSE(Access::gameShown(*window));
    ASSERT_NE(Access::loadingPage(*window), nullptr);
    EXPECT_TRUE(Access::loadingPage(*window)->isVisible());
    EXPECT_EQ(qApp->property("exciseLogId").toString(), "72");

    const int tags = requests("user/course/evaluationTag/query");
    send(1000035, QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return Access::evaluation(*window) && Access::evaluation(*window)->isVisible(); }));
    EXPECT_EQ(requests("user/course/evaluationTag/query"), tags + 1);

    ASSERT_EQ(Access::speakInviteTimer(*window).interval(), 60000);
    window->setSpeakInviteMs(300);
    send(1000039, QJsonObject());
    AMaskPopWidget *invite = Access::speakInvite(*window);
    ASSERT_NE(invite, nullptr);
    EXPECT_TRUE(invite->isVisible());
    EXPECT_EQ(invite->textLabel()->text(), "老师想和你语音交流，是否同意打开麦克风？");
    EXPECT_EQ(invite->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(waitUntil([&] { return !invite->isVisible(); }, 3000));
}

// The lecturer's and the assistant's class starts move the student between
// the rooms: through the transition when the other teacher's class of the
// same course was on, else at once; the room the student is in stays.
TEST_F(SignalsSession, ClassStartsMoveBetweenRooms)
{
    ASSERT_TRUE(enter());
    ASSERT_EQ(Access::switchRoomTimer(*window).interval(), 1400);
    window->setSwitchRoomWaitMs(200);
    const QStringList names{"Leave", "Join"};
    LogCapture log;
    const auto moved = [&](const QString &join, int room) {
        return waitUntil([&] {
            const QStringList calls = livingsession::bridgeCalls(log, names);
            return calls.size() == 2 && calls.last() == join && qApp->property("roomType").toInt() == room;
        });
    };
    QWidget *transition = Access::transition(*window);

    // No class of the lecturer was on: straight to the assistant room.
    send(1000003, QJsonObject());
    EXPECT_FALSE(transition->isVisible());
    ASSERT_TRUE(moved("Join 2 false", 2));

    // The assistant's class of this course is on: through the transition.
    log.clear();
    send(1000001, QJsonObject());
    EXPECT_TRUE(transition->isVisible());
    EXPECT_TRUE(livingsession::bridgeCalls(log, names).isEmpty());
    ASSERT_TRUE(moved("Join 2 true", 1));

    // The same start again in the lecturer room changes no room.
    log.clear();
    send(1000001, QJsonObject());
    settle(300);
    EXPECT_TRUE(livingsession::bridgeCalls(log, names).isEmpty());

    // The lecturer's class was on: back to the assistant room through it.
    send(1000003, QJsonObject());
    ASSERT_TRUE(moved("Join 2 false", 2));

    // The last class start was of another course: at once.
    transition->setProperty("courseId", "8000");
    log.clear();
    send(1000001, QJsonObject());
    EXPECT_FALSE(Access::switchRoomTimer(*window).isActive());
    ASSERT_TRUE(moved("Join 2 true", 1));
}

// The link-mic of a running lesson: the local student's ended turn closes
// the pop-up, another student's turn opens it.
TEST_F(SignalsSession, RestoreOfTheLinkmic)
{
    ASSERT_TRUE(enter());
    AVideoLinkMicWidget *popup = window->linkMicWidget();
    const auto linkmic = [](int studentId, int status) {
        return QJsonObject{{"studentLecturerRoomStatus",
                            QJsonObject{{"lecturerLinkmic", QJsonObject{{"lecturerLinkmicLogId", 31},
                                                                        {"lecturerLinkmicStudentId", studentId},
                                                                        {"lecturerLinkmicStatus", status},
                                                                        {"lecturerLinkmicStudentName", "小舟"}}}}}};
    };
    send(1000017, QJsonObject{{"logId", 30}});
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    Access::restoreWith(*window, linkmic(1, 4));
    EXPECT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(qApp->property("linkmicLogId").toString(), "31");
    EXPECT_EQ(qApp->property("linkmicStudentId").toString(), "1");

    Access::restoreWith(*window, linkmic(2, 2));
    EXPECT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(qApp->property("linkmicStudentId").toString(), "2");
}

// The teacher goes on while the student leaves: whatever the room's topic
// carries once the exit was confirmed changes nothing, no wait of the left
// lesson moves, asks or polls after it, and the next entry shows nothing of
// it.
TEST_F(SignalsSession, MessagesDuringTheExitAreDropped)
{
    ASSERT_TRUE(harness().sim().addRoute(
        postRoute("user/live/praise/getPraiseList",
                  R"({"success":true,"code":"SUCCESS","data":{"timeInterval":1000,"praiseStudentDtoList":[]}})")));
    ASSERT_TRUE(enter());
    // The entry's praise status opens its board, whose list is asked once.
    ASSERT_TRUE(waitUntil([&] { return requests("user/live/praise/getPraiseList") == 1; }));
    window->setSwitchRoomWaitMs(300);
    const auto teacher = [](int code, const std::string &id, const QJsonObject &data) {
        return SdkHarness::teacherText(code, id, message(code, data).toStdString());
    };
    // Once the student hears the room.
    ASSERT_TRUE(publishUntil(teacher(1050008, "combo", QJsonObject{{"qvzStudentId", "1"}, {"comboCount", 5}}),
                             [] { return qApp->property("localCombo").toInt() == 5; }));
    // Before the exit: the lecturer's class, then the assistant's class,
    // which starts the transition's room move.
    send(1000001, QJsonObject());
    send(1000003, QJsonObject());
    ASSERT_TRUE(Access::switchRoomTimer(*window).isActive());
    window->firstFrameTimer()->start();
    Access::groupInitTimer(*window).start();
    // A sign-in card with its count-down.
    qApp->setProperty("signCloseTime", QDateTime::currentMSecsSinceEpoch() + 60000);
    Access::sign(*window);
    ASSERT_TRUE(Access::signCountDown(*window).isActive());

    QSignalSpy passed(controller.get(), &LivingRoomController::signalOnSignalMsg);
    LogCapture log;
    window->beforeLeaveRoom(false);
    EXPECT_FALSE(Access::switchRoomTimer(*window).isActive());
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    EXPECT_FALSE(Access::groupInitTimer(*window).isActive());
    EXPECT_FALSE(Access::signCountDown(*window).isActive());
    // The entry's own praise board went with the leave.
    settle(300);
    const int lists = requests("user/live/praise/getPraiseList");
    const int stars = requests("user/live/praise/getPraiseStar");

    // The controller still hears the room while it waits for its logout.
    ASSERT_TRUE(harness().publishLines(
        harness().downTopic(),
        {teacher(1000005, "vote", kVote), teacher(1000013, "praise", QJsonObject{{"logId", "late"}}),
         teacher(1000003, "assistant", QJsonObject()), teacher(1000039, "invite", QJsonObject())}));
    ASSERT_TRUE(waitUntil([&] { return passed.count() >= 4; }));
    settle(700);
    EXPECT_EQ(Access::voteCard(*window), nullptr);
    EXPECT_EQ(Access::praiseBoard(*window), nullptr);
    EXPECT_NE(qApp->property("praiseLogId").toString(), "late");
    EXPECT_EQ(requests("user/live/praise/getPraiseList"), lists);
    EXPECT_EQ(requests("user/live/praise/getPraiseStar"), stars);
    EXPECT_FALSE(controller->isPraisePolling());
    EXPECT_FALSE(Access::switchRoomTimer(*window).isActive());
    EXPECT_EQ(qApp->property("roomType").toInt(), 1);
    EXPECT_TRUE(livingsession::bridgeCalls(log, {"Leave", "Join"}).isEmpty());
    EXPECT_FALSE(Access::speakInvite(*window) && Access::speakInvite(*window)->isVisible());

    // The leave ends; the next entry starts clean.
    controller->leaveLivingRoom(false);
    const int enters = requests("user/live/studentEnterRoom");
    settle(300);
    EXPECT_EQ(requests("user/live/studentEnterRoom"), enters);
    ASSERT_TRUE(enter());
    EXPECT_EQ(Access::voteCard(*window), nullptr);
    EXPECT_EQ(Access::praiseBoard(*window), nullptr);
    // And its own messages are handled again.
    send(1000005, kVote);
    ASSERT_NE(Access::voteCard(*window), nullptr);
    EXPECT_TRUE(Access::voteCard(*window)->isVisible());
}

// The praise poll ends with the lesson however it is left: the controller's
// own leave ends it, and a praise status that comes back after the window's
// leave opens no board and starts no poll.
TEST_F(SignalsSession, PraisePollEndsWithTheLeave)
{
    ASSERT_TRUE(harness().sim().addRoute(
        postRoute("user/live/praise/getPraiseList",
                  R"({"success":true,"code":"SUCCESS","data":{"timeInterval":1000,"praiseStudentDtoList":[]}})")));
    ASSERT_TRUE(enter());
    send(1000013, QJsonObject{{"logId", "p-1"}});
    ASSERT_TRUE(waitUntil([&] { return controller->isPraisePolling(); }));
    controller->leaveLivingRoom(false);
    EXPECT_FALSE(controller->isPraisePolling());

    ASSERT_TRUE(enter());
    window->beforeLeaveRoom(false);
    const int lists = requests("user/live/praise/getPraiseList");
    emit controller->sigPraiseStatusInfo(QJsonObject{{"success", true}, {"data", QJsonObject{{"logId", "p-2"}}}});
    settle(500);
    EXPECT_EQ(Access::praiseBoard(*window), nullptr);
    EXPECT_EQ(requests("user/live/praise/getPraiseList"), lists);
    EXPECT_FALSE(controller->isPraisePolling());
}

// Replies of a lesson the window has begun to leave act on nothing: a late
// reacquired vote builds no card, sets no interaction id and sends no dot,
// a late evaluation tag opens no evaluation card, and a late failure shows
// no toast.
TEST_F(SignalsSession, RepliesThatComeAfterTheLeaveBeganChangeNothing)
{
    ASSERT_TRUE(enter());
    SdkHarness &h = harness();
    ASSERT_TRUE(h.sim().addRoute(
        postRoute("user/live/getLastPushLogStatus",
                  R"({"success":true,"data":{"exerciseStatus":1,"isAnswer":0,"teachingExerciseLogId":"late-vote",)"
                  R"("interactType":1,"exerciseId":"q-9","templateCode":"VOTE_TEMPLATE_2"}})",
                  600)));
    ASSERT_TRUE(h.sim().addRoute(postRoute("user/course/evaluationTag/query",
                                           R"({"success":true,"data":{"tagList":[{"id":1,"name":"认真"}]}})", 600)));
    ASSERT_TRUE(h.sim().addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/course/evaluation/pop","status":500,"delayMs":600,)"
        R"("json":{}})"));
    qApp->setProperty("InteractiveLogId", "before");
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    QSignalSpy toasts(controller.get(), &LivingRoomController::signalShowToast);
    QSignalSpy answered(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QSignalSpy failed(http->getObject(), SIGNAL(sglHttpRequestError(QString, int, QString)));
    controller->reacquireInteractiveProblem();
    controller->getEvaluationLabel();
    controller->getEvaluationWidgetIsVisible();
    window->beforeLeaveRoom(false);
    ASSERT_TRUE(waitUntil([&] { return answered.count() >= 2 && failed.count() >= 1; }, 10000));
    settle(100);
    EXPECT_EQ(Access::voteCard(*window), nullptr);
    EXPECT_EQ(Access::evaluation(*window), nullptr);
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "before");
    for (const QList<QVariant> &dot : dots)
        EXPECT_NE(dot.at(0).toString(), "KWOZXJSDZXZB_66");
    EXPECT_EQ(toasts.count(), 0);

    // The next lesson's replies act again.
    controller->leaveLivingRoom(false);
    ASSERT_TRUE(enter());
    const int before = answered.count();
    controller->getEvaluationLabel();
    ASSERT_TRUE(waitUntil([&] { return Access::evaluation(*window) != nullptr; }, 10000)) << answered.count() - before;
}

} // namespace
