// A live lesson through the bridge: login, the room's members and data,
// joining, a teacher's camera and screen share, and what leaving ends.

#include "BridgeSessionSupport.h"

#include "QtTestHelpers.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimFrameHeader.h"

#include <QSignalSpy>

namespace control = rtcsim::control;
using namespace calyxtest;
using testsupport::waitUntil;

namespace {

// Every frame the bridge delivered, read while its pointer is valid.
struct Frames
{
    struct Seen
    {
        QString uid;
        int type;
        uint width;
        uint height;
        rtcsim::FrameHeader header;
        const uchar *data;
    };
    std::vector<Seen> seen;
    // Ends the connection with the record: the SDK's manager outlives the
    // test, and a later test of the process receives frames too.
    QObject receiver;

    explicit Frames(CSDKManager *sdk)
    {
        QObject::connect(sdk, &CSDKManager::sigReceiveVideoData, &receiver,
                         [this](QString uid, int type, uchar *data, uint width, uint height) {
                             seen.push_back({uid, type, width, height, rtcsim::FrameHeader::read(data, width), data});
                         });
    }
    int count(const QString &uid, int type) const
    {
        int n = 0;
        for (const Seen &s : seen)
            n += s.uid == uid && s.type == type;
        return n;
    }
};

const std::string kTeacherJoins = testsupport::SdkHarness::teacherText(
    2010101, "join-t",
    "{\"userId\":\"tav_t_1\",\"userName\":\"王老师\",\"roomId\":880001,"
    "\"role\":11,\"status\":1,\"enableAudio\":1,\"enableVideo\":1}");

} // namespace

TEST_F(BridgeSession, LiveLessonFromLoginToTheTeachersScreenShare)
{
    ASSERT_TRUE(login());

    // The room's data as the server has it.
    const QList<CRyUser> users = sdk()->GetUserList();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].userId, "tav_t_1");
    EXPECT_EQ(users[0].userName, QStringLiteral("王老师"));
    EXPECT_EQ(users[0].role, 11);
    EXPECT_EQ(users[1].userId, "tav_s_1");
    EXPECT_EQ(users[1].groupId, "sg-1"); // the sub group is the group the client compares
    EXPECT_EQ(users[1].parentGroupId, "g-1");
    EXPECT_EQ(users[1].groupFlag, "mine");
    EXPECT_EQ(users[1].status, 1);
    EXPECT_EQ(users[1].enableAudio, 1);
    EXPECT_EQ(users[1].enableVideo, 0);
    const CRyStreamState state = sdk()->GetStreamState();
    EXPECT_EQ(state.roomEnableAudio, 1);
    EXPECT_EQ(state.userEnableVideo, 0);
    EXPECT_EQ(state.userEnableAudio, 1);
    EXPECT_EQ(sdk()->CastcdeLiveUidToUserId("1400_tav_s_1_main"), "tav_s_1");

    // A second login while the session runs is refused and changes nothing.
    sdk()->Login(loginParam(), false);
    ASSERT_TRUE(waitCount(*loginStatus, 2));
    EXPECT_EQ(loginStatus->at(1).at(0).toInt(), 1);
    EXPECT_EQ(sdk()->GetUserList().size(), 2);

    QSignalSpy joined(sdk(), &CSDKManager::sigOnJoin);
    sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, true);
    ASSERT_TRUE(waitCount(joined, 1));
    EXPECT_EQ(joined.at(0).at(0).toInt(), 0);

    // The teacher comes: a room message and an RTC stream.
    QSignalSpy members(sdk(), &CSDKManager::sigUserLogin);
    QSignalSpy video(sdk(), &CSDKManager::sigRemoteVideoStateChanged);
    QSignalSpy firstFrame(sdk(), &CSDKManager::sigFirstRemoteVideoFrame);
    control::setOverwriteFrames(true); // a pointer into the SDK's frame would read garbage
    control::join(kApp, kRoom, kTeacher);
    control::publish(kApp, kRoom, kTeacher, true, true, 640, 360, 15);
    ASSERT_TRUE(publishUntil(kTeacherJoins, [&] { return members.count() > 0; }));
    const CRyUser teacher = members.at(0).at(0).value<CRyUser>();
    EXPECT_EQ(teacher.userId, "tav_t_1");
    EXPECT_EQ(teacher.role, 11);
    ASSERT_TRUE(waitCount(video, 1));
    EXPECT_EQ(video.at(0).at(0).toString(), "tav_t_1");
    EXPECT_EQ(video.at(0).at(1).toInt(), 0);

    // Its camera, previewed: the first frame, then copies of its frames.
    Frames frames(sdk());
    sdk()->StartRemotePreview("tav_t_1", E_PREVIEW_TYPE_CAMERA, false);
    ASSERT_TRUE(waitUntil([&] { return frames.count("tav_t_1", 0) >= 4; }));
    ASSERT_TRUE(waitCount(firstFrame, 1));
    EXPECT_EQ(firstFrame.at(0).at(1).toString(), "tav_t_1");
    EXPECT_EQ(firstFrame.at(0).at(2).toInt(), 2);
    EXPECT_EQ(firstFrame.at(0).at(3).toInt(), 0);
    EXPECT_EQ(firstFrame.at(0).at(4).toInt(), 640);
    EXPECT_EQ(firstFrame.at(0).at(5).toInt(), 360);
    for (const auto &f : frames.seen) {
        EXPECT_EQ(f.width, 640u);
        EXPECT_EQ(f.height, 360u);
        ASSERT_TRUE(f.header.valid);
        EXPECT_EQ(f.header.sender, "tav_t_1");
    }

    // Stopped: no more frames, and the local stop is not reported as the
    // teacher going away.
    sdk()->StopRemotePreview("tav_t_1", E_PREVIEW_TYPE_CAMERA, false);
    settle(300);
    const int afterStop = frames.count("tav_t_1", 0);
    const int statesAfterStop = video.count();
    settle(500);
    EXPECT_EQ(frames.count("tav_t_1", 0), afterStop);
    EXPECT_EQ(video.count(), statesAfterStop);
    // The last picture stays readable until the member's next frame.
    const auto &last = frames.seen.back();
    EXPECT_EQ(rtcsim::FrameHeader::read(last.data, last.width).counter, last.header.counter);

    // The screen share: state 4, then type-1 frames.
    control::share(kApp, kRoom, kTeacher, true, 1280, 720, 10);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &args : video)
            if (args.at(1).toInt() == 4)
                return true;
        return false;
    }));
    sdk()->StartRemotePreview("tav_t_1", E_PREVIEW_TYPE_SCREEN, false);
    ASSERT_TRUE(waitUntil([&] { return frames.count("tav_t_1", 1) >= 2; }));
    EXPECT_EQ(frames.count("tav_t_1", 0), afterStop);
    for (const auto &f : frames.seen)
        if (f.type == 1) {
            EXPECT_EQ(f.width, 1280u);
        }

    // Leaving ends the room's media; the session's messages go on until the
    // logout.
    QSignalSpy messages(sdk(), &CSDKManager::sigSignalMessageEx);
    const size_t framesBefore = frames.seen.size();
    sdk()->Leave();
    ASSERT_TRUE(harness().publish(harness().downTopic(), kTeacherJoins));
    ASSERT_TRUE(harness().publish(harness().downTopic(),
                                  testsupport::SdkHarness::teacherText(1000101, "after-leave", "{\"code\":1000101}")));
    EXPECT_TRUE(waitCount(messages, 1));
    settle(300);
    EXPECT_EQ(frames.seen.size(), framesBefore);
    // One answer per login call.
    EXPECT_EQ(loginStatus->count(), 2);
}

// A join record the engine refuses (fields of the wrong types in the
// server's resources): the login works, and the join is answered once, with
// the engine's error, instead of silence.
TEST_F(BridgeSession, AJoinTheEngineRefusesIsAnsweredWithItsError)
{
    const struct
    {
        const char *what;
        std::string route;
        void (CSDKManager::*answer)(int);
        std::function<void(CSDKManager *)> join;
    } cases[] = {
        {"room",
         okRoute("/live/getResources",
                 "{\"live\":{\"appId\":1,\"platform\":\"rtc_tencent\",\"roomId\":880001,\"status\":1},"
                 "\"liveSolution\":{\"resources\":[{\"role\":\"audience\",\"sdkAppId\":\"1400\","
                 "\"userSig\":{\"sig\":1},\"userId\":[\"tav_s_1\"],\"roomId\":880001}]}}"),
         &CSDKManager::sigOnJoin, [](CSDKManager *m) { m->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false); }},
        {"group",
         okRoute("/live/getGroupResources",
                 "{\"liveSolution\":{\"resources\":[{\"sdkAppId\":\"1400\",\"userSig\":[\"sig-g\"],"
                 "\"userId\":{\"id\":1},\"roomId\":880101}]}}"),
         &CSDKManager::sigOnJoinGroup, [](CSDKManager *m) { m->JoinGroup(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_TRUE(harness().sim().addRoute(c.route));
        ASSERT_TRUE(login());
        QSignalSpy answered(sdk(), c.answer);
        c.join(sdk());
        ASSERT_TRUE(waitCount(answered, 1));
        settle(300);
        EXPECT_EQ(answered.count(), 1);
        EXPECT_EQ(answered.at(0).at(0).toInt(), -10202);
        TearDown();
    }
}

// The student's own camera in a group class (its tile, the link-mic window):
// previewed while the group is joined, whose engine captures nothing of its
// own, its pictures come as the local member's (an empty uid) until stopped.
TEST_F(BridgeSession, TheOwnCameraIsPreviewedWhileInAGroup)
{
    ASSERT_TRUE(login());
    QSignalSpy inRoom(sdk(), &CSDKManager::sigOnJoin);
    sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
    ASSERT_TRUE(waitCount(inRoom, 1));
    QSignalSpy inGroup(sdk(), &CSDKManager::sigOnJoinGroup);
    sdk()->JoinGroup();
    ASSERT_TRUE(waitCount(inGroup, 1));
    ASSERT_EQ(inGroup.at(0).at(0).toInt(), 0);

    Frames frames(sdk());
    sdk()->StartGroupPreview();
    EXPECT_TRUE(waitUntil([&] { return frames.count(QString(), 0) >= 3; }))
        << frames.seen.size() << " frames, none of the own camera";
    sdk()->StopGroupPreview();
    settle(300);
    const int afterStop = frames.count(QString(), 0);
    settle(500);
    EXPECT_EQ(frames.count(QString(), 0), afterStop);
}

// The classroom switches rooms quickly: Join, Leave, Join. The first join's
// late answer is not the second's: one answer per round, that of the join
// that stayed.
TEST_F(BridgeSession, AQuickJoinLeaveJoinIsAnsweredOnce)
{
    ASSERT_TRUE(login());
    // The group's events pass while the room is joined.
    QSignalSpy inRoom(sdk(), &CSDKManager::sigOnJoin);
    sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false);
    ASSERT_TRUE(waitCount(inRoom, 1));
    const struct
    {
        const char *what;
        void (CSDKManager::*answer)(int);
        std::function<void(CSDKManager *)> join;
        std::function<void(CSDKManager *)> leave;
    } cases[] = {
        {"group", &CSDKManager::sigOnJoinGroup, [](CSDKManager *m) { m->JoinGroup(); },
         [](CSDKManager *m) { m->LeaveGroup(); }},
        {"room", &CSDKManager::sigOnJoin, [](CSDKManager *m) { m->Join(ERY_LIVE_ROLE_TYPE_STUDENT, false); },
         [](CSDKManager *m) { m->Leave(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy answered(sdk(), c.answer);
        for (int round = 1; round <= 5; ++round) {
            c.join(sdk());
            c.leave(sdk());
            c.join(sdk());
            ASSERT_TRUE(waitCount(answered, round));
            settle(200);
            EXPECT_EQ(answered.count(), round);
            EXPECT_EQ(answered.last().at(0).toInt(), 0);
            c.leave(sdk());
        }
    }
}
