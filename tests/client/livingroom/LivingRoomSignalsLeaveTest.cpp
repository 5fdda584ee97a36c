// The classroom window's leave of a live lesson over the SDK bridge, our
// own SDK, a real broker and the local school server: messages, polls and
// replies that come while it leaves change nothing.
#include "SignalsSession.h"

using namespace livingsignals;

namespace {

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
