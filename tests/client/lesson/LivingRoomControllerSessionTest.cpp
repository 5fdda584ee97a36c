// A live lesson run by the controller against the SDK bridge, our own SDK,
// the simulated TRTC room and the local school server: parameters and live
// status, login and join, members, previews and frames, classroom messages,
// and the leave with its logout wait.
#include "lesson/LivingRoomController.h"
#include "LivingRoomSessionSupport.h"

#include "BridgeSessionSupport.h"
#include "HostedHttpOperator.h"
#include "InfoBoxAnswerer.h"
#include "lesson/KWOOpenGLWidget.h"
#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "TempDir.h"
#include "lesson/VideoUser.h"
#include "services/KWOSchoolApiHeader.h"

#include "shell/KWOApplicationConfig.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimFrameHeader.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace control = rtcsim::control;
using calyxtest::kApp;
using calyxtest::kRoom;
using calyxtest::kTeacher;
using livingsession::bridgeCalls;
using livingsession::ControllerSession;
using livingsession::postRoute;
using testsupport::SdkHarness;
using testsupport::waitUntil;

namespace {

TEST_F(ControllerSession, LessonOpensWithOneMemberPerStudent)
{
    testsupport::LogCapture log;
    QSignalSpy joined(controller.get(), &LivingRoomController::signalOnUserJoin);
    ASSERT_TRUE(openLesson());

    // The login record came from the assistant room's sign.
    const QStringList logins = bridgeCalls(log, {"Login"});
    ASSERT_EQ(logins.size(), 1);
    const QString record = logins.at(0).section(' ', 1, -2);
    const QJsonObject param = QJsonDocument::fromJson(record.toUtf8()).object();
    EXPECT_EQ(param.value("roomId").toInt(), 880001) << record.toStdString();
    EXPECT_EQ(param.value("userGroup").toString(), "");
    EXPECT_EQ(param.value("requestId").toString(), "req-login");
    EXPECT_EQ(param.value("expire").toString(), "1765652400");
    EXPECT_FALSE(log.has("room-signature"));
    EXPECT_EQ(logins.at(0).section(' ', -1), "live");
    EXPECT_EQ(qApp->property("groupId").toString(), "sg-1");
    EXPECT_EQ(qApp->property("classCode").toString(), "class-9");
    EXPECT_EQ(qApp->property("roomId").toString(), "880001");
    EXPECT_EQ(qApp->property("parentRoomId").toString(), "770001");
    EXPECT_EQ(qApp->property("userLectureId").toString(), "-1");

    // The live status went out with the teacher room's id as text.
    const QJsonArray status = serverRequests("user/live/v2/status");
    ASSERT_EQ(status.size(), 1);
    const QJsonObject statusBody = testsupport::jsonObject(
        status.at(0).toObject().value("body").toString().toStdString());
    EXPECT_EQ(statusBody.value("teacehrRoomId"), QJsonValue("770001"));

    // Joined as a student in the teacher room, video values of version.ini,
    // entry reported.
    EXPECT_EQ(bridgeCalls(log, {"Join", "SetVideoConfig"}),
              (QStringList{"Join 2 true", "SetVideoConfig 1280 720 900 15"}));
    ASSERT_TRUE(waitUntil([&] { return !serverRequests("user/live/studentEnterRoom").isEmpty(); }));
    const QJsonObject enter = testsupport::jsonObject(
        serverRequests("user/live/studentEnterRoom").at(0).toObject().value("body").toString().toStdString());
    EXPECT_EQ(enter.value("switchRoom"), QJsonValue(1));
    EXPECT_EQ(enter.value("ryId"), QJsonValue("ry-1"));

    const auto users = controller->getVideoUsers();
    ASSERT_EQ(users.keys(), (QStringList{"tav_s_1", "tav_s_2"}));
    EXPECT_EQ(joined.count(), 2);
    VideoUser *local = users.value("tav_s_1");
    EXPECT_TRUE(local->isLocal());
    EXPECT_EQ(local->getCombo(), 3);
    EXPECT_EQ(local->getInfo().value("studentName").toString(), QStringLiteral("小明"));
    VideoUser *other = users.value("tav_s_2");
    EXPECT_FALSE(other->isLocal());
    EXPECT_TRUE(other->isOnline());
    EXPECT_EQ(other->getType(), VideoUser::Student);

    // A member who leaves and comes back keeps one model.
    QSignalSpy online(other, &VideoUser::signalUserStateChanged);
    const std::string body = R"({"userId":"tav_s_2","userName":"小舟","roomId":880001,"role":12,"status":%1})";
    const auto member = [&](int type, int status) {
        return SdkHarness::teacherText(type, "member-" + std::to_string(status),
                                       QString::fromStdString(body).arg(status).toStdString());
    };
    ASSERT_TRUE(publishUntil(member(2010102, 0), [&] { return online.count() >= 1; }));
    EXPECT_FALSE(other->isOnline());
    ASSERT_TRUE(publishUntil(member(2010101, 1), [&] { return online.count() >= 2; }));
    EXPECT_TRUE(other->isOnline());
    EXPECT_EQ(controller->getVideoUser("tav_s_2"), other);
    EXPECT_EQ(controller->getVideoUsers().size(), 2);

    // Publishing in the group carries only what the parent room lets
    // through: the student's own microphone is on, the parent room's is not.
    const CRyStreamState state = sdk()->GetStreamState();
    EXPECT_EQ(state.userEnableAudio, 1);
    EXPECT_EQ(state.parentRoomEnableAudio, 0);
    log.clear();
    controller->setPushInGroup(true);
    EXPECT_EQ(bridgeCalls(log, {"StartPublish", "MuteLocalVideoStream", "MuteLocalAudioStream"}),
              (QStringList{"StartPublish true", "MuteLocalVideoStream true true", "MuteLocalAudioStream true true"}));
}

TEST_F(ControllerSession, TeacherStreamsReachTheirMembersAndLeavingStopsThem)
{
    ASSERT_TRUE(openLesson());
    QSignalSpy joined(controller.get(), &LivingRoomController::signalOnUserJoin);
    control::join(kApp, kRoom, kTeacher);
    control::publish(kApp, kRoom, kTeacher, true, true, 640, 360, 15);
    QSignalSpy remoteVideo(controller.get(), &LivingRoomController::signalRemoteVideoStateChanged);
    ASSERT_TRUE(waitCount(remoteVideo, 1));
    EXPECT_EQ(remoteVideo.at(0).at(0).toString(), kTeacher);

    // The teacher's camera: a teacher member whose model gets the frames.
    controller->startRemotePreview(kTeacher, 0, false);
    VideoUser *teacher = controller->getVideoUser(kTeacher);
    ASSERT_NE(teacher, nullptr);
    EXPECT_EQ(teacher->getType(), VideoUser::Teacher);
    EXPECT_FALSE(teacher->isOnline());
    ASSERT_EQ(joined.count(), 1);
    int cameraFrames = 0;
    bool fromTeacher = true;
    QObject::connect(teacher, &VideoUser::signalReceiveVideoData, teacher, [&](uchar *data, uint width, uint height) {
        ++cameraFrames;
        fromTeacher = fromTeacher && width == 640 && height == 360
                      && rtcsim::FrameHeader::read(data, width).sender == kTeacher;
    });
    ASSERT_TRUE(waitUntil([&] { return cameraFrames >= 3; }));
    EXPECT_TRUE(fromTeacher);
    controller->startRemotePreview(kTeacher, 0, false); // known: only announced again
    EXPECT_EQ(joined.count(), 2);
    EXPECT_EQ(controller->getVideoUsers().size(), 3);

    // The screen share: a member of its own, fed with the type-1 frames.
    control::share(kApp, kRoom, kTeacher, true, 1280, 720, 10);
    controller->startRemotePreview(kTeacher, 1, false);
    VideoUser *screen = controller->getVideoUser("tav_t_1_screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getType(), VideoUser::TeacherScreen);
    int screenFrames = 0;
    QObject::connect(screen, &VideoUser::signalReceiveVideoData, screen,
                     [&](uchar *, uint width, uint) { screenFrames += width == 1280; });
    ASSERT_TRUE(waitUntil([&] { return screenFrames >= 2; }));

    // A classmate speaking in the main room is muted there.
    testsupport::LogCapture log;
    control::join(kApp, kRoom, "1400_tav_s_2_main");
    control::publish(kApp, kRoom, "1400_tav_s_2_main", false, true);
    ASSERT_TRUE(waitUntil([&] {
        return bridgeCalls(log, {"MuteRemoteAudioStream"})
            .contains("MuteRemoteAudioStream 1400_tav_s_2_main true false");
    }));
    EXPECT_EQ(controller->getVideoUser("tav_s_2")->getSdkId(), "1400_tav_s_2_main");

    // Leaving: the group of the local student, every remote preview (the
    // screen under the teacher's id), the room, the logout; a second leave
    // while the logout is awaited adds nothing.
    log.clear();
    QTimer::singleShot(0, controller.get(), [this] { controller->leaveLivingRoom(false); });
    controller->leaveLivingRoom(false);
    // (The bridge logs the group push as a publish on the group engine.)
    const QStringList names{"StopGroupPreview", "StopPublish", "LeaveGroup", "StopRemotePreview", "Leave", "Logout"};
    EXPECT_EQ(
        bridgeCalls(log, names),
        (QStringList{"StopGroupPreview", "StopPublish true", "LeaveGroup", "StopRemotePreview tav_s_2 0 false",
                     "StopRemotePreview tav_t_1 0 false", "StopRemotePreview tav_t_1 1 false", "Leave", "Logout"}));
    EXPECT_TRUE(controller->isLoggedOut());
    EXPECT_FALSE(log.has("living:sdk logout timeout"));
    EXPECT_TRUE(controller->getVideoUsers().isEmpty());
    EXPECT_EQ(controller->getLinkmicUser(), nullptr);
    EXPECT_EQ(controller->getSpeakingUser(), nullptr);

    // Logged out: a further leave calls nothing.
    log.clear();
    controller->leaveLivingRoom(false);
    EXPECT_TRUE(bridgeCalls(log, names).isEmpty());
}

TEST_F(ControllerSession, ATileShowsTheBridgesFrameInPlaceAndKeepsItPastTheMembersNext)
{
    ASSERT_TRUE(openLesson());
    control::join(kApp, kRoom, kTeacher);
    control::publish(kApp, kRoom, kTeacher, true, false, 64, 48, 30);
    controller->startRemotePreview(kTeacher, 0, false);
    VideoUser *teacher = controller->getVideoUser(kTeacher);
    ASSERT_NE(teacher, nullptr);
    VideoUser *other = controller->creatVideoUser(QJsonObject{{"id", "tav_s_9"}, {"type", "student"}});
    KWOOpenGLWidget tile;
    tile.setVideoUser(teacher);
    // Connected after the tile's own slot: the tile shows the very buffer
    // the bridge delivered, not a copy of it.
    int frames = 0;
    bool inPlace = true;
    QObject::connect(teacher, &VideoUser::signalReceiveVideoData, &tile, [&](uchar *data, uint, uint) {
        ++frames;
        inPlace = inPlace && tile.frameData() == data;
    });
    ASSERT_TRUE(waitUntil([&] { return frames >= 3; }));
    EXPECT_TRUE(inPlace);

    // Bound to another member, the tile keeps the teacher's last picture,
    // whole, while the teacher's later frames come and go (their buffers
    // are reused) and after the session's pictures are dropped at leave.
    tile.setVideoUser(other);
    const size_t bytes = 64 * 48 * 3 / 2;
    const std::vector<uchar> held(tile.frameData(), tile.frameData() + bytes);
    ASSERT_EQ(rtcsim::FrameHeader::read(held.data(), 64).sender, kTeacher);
    const int seen = frames;
    ASSERT_TRUE(waitUntil([&] { return frames >= seen + 12; }));
    EXPECT_TRUE(std::equal(held.begin(), held.end(), tile.frameData()));
    controller->leaveLivingRoom(false);
    EXPECT_TRUE(std::equal(held.begin(), held.end(), tile.frameData()));
    tile.setVideoUser(nullptr);
}

TEST_F(ControllerSession, LogoutWaitEndsAtItsBoundOrWithTheController)
{
    ASSERT_TRUE(harness().sim().addRoute(
        R"({"method":"GET","path":"/room/logout","delayMs":6000,"json":{"success":true,"code":200,"data":{}}})"));
    ASSERT_TRUE(openLesson());
    testsupport::LogCapture log;
    controller->setLogoutWaitMs(300);
    controller->leaveLivingRoom(false);
    // The wait ended at its bound, not with the reply.
    EXPECT_TRUE(log.has("living:sdk logout timeout"));
    EXPECT_TRUE(controller->isLoggedOut());
    // Disconnected: the next lesson can be asked for.
    EXPECT_TRUE(controller->requestLivingParams(QJsonObject{}));
    controller->initSDK(false);

    // Deleted while it waits: the leave returns and nothing is touched.
    QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
    ASSERT_TRUE(waitCount(logout, 1, 10000));
    ASSERT_TRUE(openLesson());
    controller->setLogoutWaitMs(30000);
    LivingRoomController *leaving = controller.get();
    QTimer::singleShot(50, leaving, [this] { controller.reset(); });
    leaving->leaveLivingRoom(false);
    EXPECT_EQ(controller, nullptr);
}

TEST_F(ControllerSession, TeacherMessagesPassTheScopeFilter)
{
    ASSERT_TRUE(openLesson());
    testsupport::LogCapture log;
    QSignalSpy messages(controller.get(), &LivingRoomController::signalOnSignalMsg);
    const auto push = [](const char *code, const std::string &context) {
        return SdkHarness::teacherText(1000101, code, std::string(R"({"code":1000101,"data":{"n":")") + code + "\"}}",
                                       context.empty() ? std::string() : "\"sessionContext\":" + context);
    };
    // Once the student hears the room, in order: the other room's message
    // is dropped, the rest pass.
    ASSERT_TRUE(publishUntil(push("ready", ""), [&] { return messages.count() >= 1; }));
    settle(200);
    messages.clear();
    log.clear();
    // The filter follows the room the live status put the student in, not
    // a later change of the application's "roomType" alone.
    qApp->setProperty("roomType", 2);
    ASSERT_TRUE(harness().publishLines(harness().downTopic(),
                                       {push("scope2", R"("{\"scope\":2}")"), push("scope0", R"("{\"scope\":0}")"),
                                        push("scope1", R"("{\"scope\":1}")"), push("text", R"("not json")")}));
    ASSERT_TRUE(waitCount(messages, 3));
    settle(200);
    QStringList passed;
    for (const auto &args : messages) {
        EXPECT_EQ(args.at(0).toInt(), 1000101);
        passed << QJsonDocument::fromJson(args.at(1).toString().toUtf8())
                      .object()
                      .value("data")
                      .toObject()
                      .value("n")
                      .toString();
    }
    EXPECT_EQ(passed, (QStringList{"scope0", "scope1", "text"}));
    EXPECT_EQ(log.count("Filter signal"), 1);
}

TEST_F(ControllerSession, InClassRepliesFromTheSchoolServer)
{
    ASSERT_TRUE(openLesson());
    // The homework diamonds: the server's total replaces the lesson's count.
    qApp->setProperty("lessonGoldNum", 10);
    controller->updateDiamonds();
    ASSERT_TRUE(waitUntil([] { return qApp->property("lessonGoldNum").toInt() == 25; }));
    const QList<QJsonObject> bodies = serverBodies("live/homework/getDiamonds");
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.at(0).value("qvzStudentId").toString(), "1");

    // A refused hand and an unsupported question reach the window as a
    // failure and a toast.
    SdkHarness &h = harness();
    ASSERT_TRUE(
        h.sim().addRoute(postRoute("user/live/linkmic/lecturerRaiseHand", R"({"success":true,"code":"FAIL"})")));
    ASSERT_TRUE(h.sim().addRoute(
        postRoute("user/live/getLastPushLogStatus", R"({"success":false,"failCode":650036,"msg":"no"})")));
    QSignalSpy hands(controller.get(), &LivingRoomController::signalStudentHandsUp);
    QSignalSpy toasts(controller.get(), &LivingRoomController::signalShowToast);
    QSignalSpy dots(controller.get(), &LivingRoomController::sigAddDot);
    qApp->setProperty("roomType", 1);
    controller->studentHandsUp();
    ASSERT_TRUE(waitCount(hands, 1));
    EXPECT_EQ(hands.at(0).at(0).toInt(), -1);
    controller->reacquireInteractiveProblem();
    ASSERT_TRUE(waitCount(toasts, 1));
    EXPECT_EQ(toasts.at(0).at(0).toString(), "当前题型不支持重新获取");
    EXPECT_TRUE(dots.isEmpty());
}

// A lesson left quickly and entered again, while the school server holds
// back the left lesson's answers (a pushed vote, a failed evaluation
// question) and another sender's lesson parameters: they come once the next
// entry has its own parameters and live status, and act on nothing there.
TEST_F(ControllerSession, TheLeftLessonsLateAnswersActOnNothingInTheNextEntry)
{
    ASSERT_TRUE(openLesson());
    SdkHarness &h = harness();
    const std::string held = R"(,"delayMs":2500,"bodyHas":{"courseId":"9001"}})";
    const std::string base = R"({"method":"POST","path":"/tav/learning/studentWin/)";
    ASSERT_TRUE(h.sim().addRoute(base
                                 + R"(user/live/getLastPushLogStatus","json":{"success":true,"data":)"
                                   R"({"exerciseStatus":true,"isAnswer":false,"interactType":1,"exerciseId":55,)"
                                   R"("teachingExerciseLogId":901,"templateCode":"T1"}})"
                                 + held));
    ASSERT_TRUE(h.sim().addRoute(base + R"(user/course/evaluation/pop","status":500,"json":{"success":false})" + held));
    // Another sender's parameters (a replay's, say) with rooms of their own.
    ASSERT_TRUE(h.sim().addRoute(
        base
        + R"(user/live/init","delayMs":2500,"bodyHas":{"courseId":"7777"},"json":{"code":"SUCCESS","data":)"
          R"({"teacherLiveRoomSignDto":{"roomId":990099,"sign":"other-sign"},"courseLessonDto":)"
          R"({"classId":99,"lessonId":99,"learningClassDto":{"teacherId":9}}}}})"));

    QObject *op = http->getObject();
    QSignalSpy answers(op, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QSignalSpy failures(op, SIGNAL(sglHttpRequestFailed(int, QString, int, QString)));
    controller->reacquireInteractiveProblem();
    controller->getEvaluationWidgetIsVisible();
    const int other = http->post(KWOSchoolApiHeader::make(), QJsonObject{{"courseId", "7777"}},
                                 "tav/learning/studentWin/user/live/init", QString());
    // How many of the three held answers have come.
    const auto came = [&] {
        int count = 0;
        for (const auto &args : failures)
            count += args.at(1).toString().endsWith("evaluation/pop");
        for (const auto &args : answers)
            count += args.at(0).toString().endsWith("getLastPushLogStatus")
                     || args.at(1).toJsonObject().value("replayId").toInt() == other;
        return count;
    };
    controller->leaveLivingRoom(false);

    const int statusRequests = serverRequests("user/live/v2/status").size();
    QSignalSpy votes(controller.get(), &LivingRoomController::signalVoteStart);
    QSignalSpy toasts(controller.get(), &LivingRoomController::signalShowToast);
    QSignalSpy dots(controller.get(), &LivingRoomController::sigAddDot);
    QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
    QSignalSpy opened(controller.get(), &LivingRoomController::signalLivingInitResult);
    ASSERT_TRUE(controller->requestLivingParams(QJsonObject{{"courseId", 9002}}));
    ASSERT_TRUE(waitCount(before, 1));
    ASSERT_EQ(came(), 0) << "the held answers came before the next entry had opened";
    ASSERT_TRUE(waitUntil([&] { return came() == 3; }, 30000));

    EXPECT_TRUE(votes.isEmpty());
    EXPECT_TRUE(dots.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(serverRequests("user/live/v2/status").size(), statusRequests + 1);
    EXPECT_EQ(qApp->property("teacherRoomId").toString(), "770001");
    EXPECT_EQ(controller->getLivingParams().value("teacherLiveRoomSignDto").toObject().value("roomId"),
              QJsonValue(770001));
}

} // namespace
