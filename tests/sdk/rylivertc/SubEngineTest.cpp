// The TRTC sub-engine: a second room on a sub cloud beside the main engine.

#include "EngineTestSupport.h"

#include "rylivertc/RyLiveSubEngineTRTCImpl.h"

#include "rtcsim/RtcSimControl.h"

#include "../rycommon/WaitFor.h"

using namespace rtctest;

namespace control = rtcsim::control;

namespace {

// Puts a sub engine with its own event recorder beside the fixture's main engine, both on one
// simulated world. The sub engine starts without a cloud: init creates its sub cloud, join enters
// a room on it, and release or destruction gives it back. Tests therefore call init themselves,
// except where the state without a cloud is the subject. Results are read from three places: the
// recorder for what the caller hears, the simulator's journal for what the SDK was asked, and the
// log for the rest.
class SubEngineTest : public TrtcEngineTest
{
protected:
    void TearDown() override
    {
        // The sub engine goes first, while everything the base fixture set up is still there.
        sub.reset();
        TrtcEngineTest::TearDown();
    }
    // An empty app id makes init return -10102 before any sub cloud is created.
    RYL::RyLiveInitContext subInit(const char *appId = "1400")
    {
        RYL::RyLiveInitContext init;
        init.appId = appId;
        init.eventHandler = &subEvents;
        return init;
    }
    // The user stays "s-1", the same as in the main engine's default join; only the room differs.
    RYL::RyLiveJoinContext subJoin(const std::string &room = "990001") const
    {
        RYL::RyLiveJoinContext join = joinContext("s-1");
        join.roomId = room;
        return join;
    }

    // Declared before the sub engine and so destroyed after it, because the engine holds a pointer
    // to this handler.
    EventRecorder subEvents;
    std::unique_ptr<RYL::RyLiveSubEngineTRTCImpl> sub = std::make_unique<RYL::RyLiveSubEngineTRTCImpl>();
};

} // namespace

// Without its sub cloud the engine only logs, and refuses a join: no room
// can be entered, and nothing else would answer it.
TEST_F(SubEngineTest, WithoutSubCloudOperationsOnlyLogAndAJoinIsRefused)
{
    // The failed init leaves the engine without a cloud, and every call below runs in that state.
    EXPECT_EQ(sub->init(subInit("")), -10102);
    EXPECT_TRUE(control::journalLines("createSubCloud").empty());
    EXPECT_EQ(lines({"[EV=init]", "[appId=empty]", "[sort=sub]"}).size(), 1u);

    sub->registerEventHandle(&subEvents);
    sub->join(subJoin());
    sub->startRemoteView("teacher");
    sub->setRole(1);
    sub->muteLocalAudioStream(true);
    EXPECT_EQ(sub->setRemoteVideoRenderCallback("teacher", 1, 1, nullptr), -1);
    sub->enableAudioVolumeEvaluation(300);
    EXPECT_EQ(lines({"[EV=joinFail]", "[channelId=]", "[subCloud=null]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=startRemotePreview]", "[subCloud=null]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=muteLocalAudioStream]", "[subCloud=null]", "[errMsg=subcloud null]"}).size(), 1u);
    // The whole list is compared, so the refused join is the one call here that the handler hears
    // of; the others leave log lines or a return value.
    EXPECT_EQ(subEvents.events(), std::vector<std::string>{"onError -10203 no sub cloud"});
    EXPECT_TRUE(control::journalLines("enterRoom").empty());
}

TEST_F(SubEngineTest, JoinSendsThePreviousRole)
{
    ASSERT_EQ(sub->init(subInit()), 0);
    EXPECT_EQ(control::journalLines("createSubCloud").size(), 1u);
    // One setRole(1): the role it replaced (audience) is sent.
    sub->setRole(1);
    // The journal shows room 990001 for "990001x": the leading digits are used as the room number
    // and the rest is dropped.
    sub->join(subJoin("990001x"));
    EXPECT_TRUE(subEvents.waitFor("onJoin 0"));
    EXPECT_EQ(control::journalLines("roomId=990001 userId=s-1 role=21 scene=1").size(), 1u);
    sub->leave();
    EXPECT_TRUE(subEvents.waitFor("onLeave"));

    // Role 1 now replaces role 1, so the previous role is anchor and the join sends 20, where the
    // first join sent 21 for audience. The profile shows as scene=0 instead of 1.
    sub->setRole(1);
    sub->setProfile(0);
    sub->join(subJoin());
    EXPECT_EQ(control::journalLines("roomId=990001 userId=s-1 role=20 scene=0").size(), 1u);

    // Bad parameters keep the stored join record.
    RYL::RyLiveJoinContext bad = subJoin();
    bad.userSig.clear();
    sub->join(bad);
    EXPECT_TRUE(subEvents.has("onError -10202 Invalid parameter.Please check."));

    // No view of this teacher was started, yet both streams are reported as stopped, with reason
    // 3, before the call returns.
    sub->stopRemoteView("teacher");
    EXPECT_TRUE(subEvents.has("onRemoteVideoStateChanged 0 teacher 3"));
    EXPECT_TRUE(subEvents.has("onRemoteAudioStateChanged 0 teacher 3"));
}

TEST_F(SubEngineTest, MainAndSubEngineReceiveTheirOwnTeachers)
{
    // The two rooms differ in sender name and picture size, so a frame delivered to the wrong
    // engine would show in the checks below.
    control::join("1400", "880001", "teacher");
    control::publish("1400", "880001", "teacher", true, true, 640, 360, 15);
    control::join("1400", "990001", "tutor");
    control::publish("1400", "990001", "tutor", true, true, 320, 180, 15);

    ASSERT_TRUE(joinRoom());
    ASSERT_EQ(sub->init(subInit()), 0);
    sub->join(subJoin());
    ASSERT_TRUE(subEvents.waitFor("onJoin 0"));

    FrameRecorder mainFrames;
    FrameRecorder subFrames;
    // The recorders end with the test; the main engine lives on in the
    // fixture and must not deliver to them afterwards.
    struct Unregister
    {
        RYL::IRyLiveEngine *engine;
        // Declared after the recorders, this object is destroyed before them, also when an ASSERT
        // leaves the test early. A null callback removes the registration.
        ~Unregister() { engine->setRemoteVideoRenderCallback("teacher", 0, 0, nullptr); }
    } unregister{engine.get()};
    EXPECT_EQ(engine->setRemoteVideoRenderCallback("teacher", 1, 1, &mainFrames), 0);
    engine->startRemoteView("teacher");
    EXPECT_EQ(sub->setRemoteVideoRenderCallback("tutor", 1, 1, &subFrames), 0);
    sub->startRemoteView("tutor");
    EXPECT_TRUE(subEvents.waitFor("onFirstRemoteVideoFrame 1 tutor 2 0 320 180"));
    ASSERT_TRUE(rycommontest::waitFor([&] { return mainFrames.count() >= 3 && subFrames.count() >= 3; }));
    for (const auto &frame : mainFrames.frames())
        EXPECT_EQ(frame.sender, "teacher");
    for (const auto &frame : subFrames.frames()) {
        EXPECT_EQ(frame.sender, "tutor");
        EXPECT_EQ(frame.width, 320u);
    }
    // Membership must not cross over either: each handler hears only of the room its own engine
    // joined.
    EXPECT_FALSE(events.has("onUserJoined tutor 0"));
    EXPECT_FALSE(subEvents.has("onUserJoined teacher 0"));

    EXPECT_EQ(sub->release(), 0);
    EXPECT_EQ(control::journalLines("destroySubCloud").size(), 1u);
    const size_t after = subFrames.count();
    // After release the engine is back in the state without a cloud, so this call only adds a log
    // line.
    sub->setRole(1);
    EXPECT_EQ(subFrames.count(), after);
    EXPECT_EQ(lines({"[EV=setRole]", "[subCloud=null]"}).size(), 1u);
}

TEST_F(SubEngineTest, DeletedRightAfterPublishAndRemoteView)
{
    control::join("1400", "990001", "tutor");
    control::publish("1400", "990001", "tutor", true, true, 320, 180, 15);
    for (int i = 0; i < 3; ++i) {
        auto engineUnderTest = std::make_unique<RYL::RyLiveSubEngineTRTCImpl>();
        // A 20 ms delay brings the delayed checks close to the moment the engine is destroyed.
        engineUnderTest->setCheckDelayMs(20);
        ASSERT_EQ(engineUnderTest->init(subInit()), 0);
        engineUnderTest->join(subJoin());
        FrameRecorder frames;
        engineUnderTest->setRemoteVideoRenderCallback("tutor", 1, 1, &frames);
        engineUnderTest->publish();
        engineUnderTest->startRemoteView("tutor");
        // The engine must go before the block ends: the recorder was declared later, so it would
        // otherwise be destroyed while the engine still pointed to it.
        engineUnderTest.reset();
    }
    // Nothing called release, so the three entries come from the destructor, one per round.
    EXPECT_EQ(control::journalLines("destroySubCloud").size(), 3u);
}
