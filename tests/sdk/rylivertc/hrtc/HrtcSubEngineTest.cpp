// HRTC sub-engines: a second room through a connection of the shared SDK
// engine, its queue, its users' ids and its frames from the main engine.

#include "HrtcTestSupport.h"

#include "rylivertc/RyLiveSdkHolderHRTC.h"
#include "rylivertc/RyLiveSubEngineHRTCImpl.h"

#include "rtcsim/RtcSimControl.h"

#include "../../rycommon/WaitFor.h"

namespace hrtctest {
namespace {

using rycommontest::waitFor;

// The base fixture creates the main engine but does not initialise it, so a test calls joinRoom or
// joinMainAndInitSub before it drives the sub-engine.
class HrtcSubEngineTest : public HrtcEngineTest
{
protected:
    void SetUp() override
    {
        HrtcEngineTest::SetUp();
        sub = std::make_unique<RYL::RyLiveSubEngineHRTCImpl>();
        sub->setConfirmationWaitMs(5000);
    }
    // Undoes SetUp in reverse: the sub-engine is released before the base releases the main
    // engine. A test may have reset sub itself, hence the null check.
    void TearDown() override
    {
        if (sub)
            sub->release();
        sub.reset();
        HrtcEngineTest::TearDown();
    }
    // An ASSERT in a helper returns only from the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop as well. The app id is the one the tests give
    // rtcsim::control::join, which puts the other users in the sub-engine's rooms.
    void initSub()
    {
        RYL::RyLiveInitContext init;
        init.appId = "1400";
        init.eventHandler = &subEvents;
        ASSERT_EQ(sub->init(init), 0);
    }

    // The main engine in room "main", the sub-engine initialised.
    void joinMainAndInitSub()
    {
        ASSERT_TRUE(joinRoom("main"));
        ASSERT_NO_FATAL_FAILURE(initSub());
    }
    // The user U enters room A as A.U. The space after the room in the join line keeps a search
    // for A from also matching A1, since calls() matches by part of a line. The target refers to
    // sub and subEvents, so sub must not be reset while it is in use.
    JoinTarget subJoins()
    {
        return JoinTarget{*sub,
                          subEvents,
                          [this](const std::string &room) { return joinContext(room, "U"); },
                          [](const std::string &room) { return room + ".U"; },
                          [](const std::string &room) { return "conn joinRoom " + room + " "; },
                          [](const std::string &room) { return "conn leaveRoom " + room; }};
    }

    // Declared before sub, so it is destroyed after the sub-engine that was given its address.
    rtctest::EventRecorder subEvents;
    std::unique_ptr<RYL::RyLiveSubEngineHRTCImpl> sub;
};

// A sub-engine's joins: a connection per room, the user under its room.
TEST_F(HrtcSubEngineTest, ALeaveEndsAnUnansweredJoinWhoseLateAnswerIsNobodys)
{
    ASSERT_NO_FATAL_FAILURE(joinMainAndInitSub());
    expectEndedJoinsLateAnswerIsNobodys(subJoins());
}

TEST_F(HrtcSubEngineTest, AnAnswerNeverGivenHoldsTheNextJoinUpOnlyForItsBound)
{
    ASSERT_NO_FATAL_FAILURE(joinMainAndInitSub());
    // Far below the 5000 ms the helper polls for, so the second join can start within that time
    // though the first answer is still held.
    sub->setJoinWaitBoundMs(200);
    expectOwedAnswerWaitIsBounded(subJoins());
}

TEST_F(HrtcSubEngineTest, ALeaveReturnsWhileTheSdkIsStartingTheJoin)
{
    ASSERT_NO_FATAL_FAILURE(joinMainAndInitSub());
    expectLeaveReturnsDuringASlowJoinStart(subJoins());
}

TEST_F(HrtcSubEngineTest, JoinsUnderRoomAndUserAndReportsPlainIds)
{
    ASSERT_TRUE(joinRoom("main"));
    ASSERT_NO_FATAL_FAILURE(initSub());
    sub->join(joinContext("R", "U"));
    ASSERT_TRUE(subEvents.waitFor("onJoin 0"));
    EXPECT_EQ(calls("conn joinRoom R R.U U 2").size(), 1u);
    // Others enter the world under ids prefixed with the room: R.V is reported as V, and muting V
    // must turn it back into R.V.
    rtcsim::control::join("1400", "R", "R.V");
    ASSERT_TRUE(subEvents.waitFor("onUserJoined V 0"));
    sub->muteRemoteAudioStream("V", true);
    EXPECT_EQ(calls("conn muteRemoteAudio R.V 1").size(), 1u);
    // An id without the room's prefix is reported unchanged, and calls for it must go out
    // unchanged too, not as R.plain.
    rtcsim::control::join("1400", "R", "plain");
    ASSERT_TRUE(subEvents.waitFor("onUserJoined plain 0"));
    sub->muteRemoteAudioStream("plain", true);
    EXPECT_EQ(calls("conn muteRemoteAudio plain 1").size(), 1u);
    EXPECT_FALSE(events.has("onUserJoined V 0")) << "the main room does not see the other room";
}

TEST_F(HrtcSubEngineTest, AnOverlongIdIsRefusedAndTheNextJoinGoesOn)
{
    ASSERT_TRUE(joinRoom("main"));
    ASSERT_NO_FATAL_FAILURE(initSub());
    const std::string room(32, 'r');
    sub->join(joinContext(room, std::string(32, 'u'))); // 65 bytes with the "."
    // Checked with has, not waitFor: the refusal must be recorded before join returns.
    EXPECT_TRUE(subEvents.has("onError -10202 length of userId exceeds limit"));
    sub->join(joinContext(room, std::string(31, 'u'))); // 64 bytes
    EXPECT_TRUE(subEvents.waitFor("onJoin 0"));
}

TEST_F(HrtcSubEngineTest, FramesOfItsRoomReachItsCallbackUntilItIsDeleted)
{
    ASSERT_TRUE(joinRoom("main"));
    ASSERT_NO_FATAL_FAILURE(initSub());
    rtcsim::control::join("1400", "R", "R.t2");
    rtcsim::control::publish("1400", "R", "R.t2", true, true, 320, 180, 30);
    sub->setRemoteVideoRenderCallback("t2", 1, 1, &frames);
    sub->join(joinContext("R", "U"));
    ASSERT_TRUE(subEvents.waitFor("onJoin 0"));
    sub->startRemoteView("t2");
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 3; }, 5000));
    EXPECT_EQ(frames.frames()[0].user, "t2");
    EXPECT_EQ(frames.frames()[0].streamType, 1);

    // Role changes wait for the connection's confirmation.
    sub->publish();
    // No wait here: publish must not return until the role change has been reported.
    EXPECT_TRUE(subEvents.has("onRoleChanged 2 1"));

    sub->leave();
    ASSERT_TRUE(subEvents.waitFor("onLeave"));
    sub->release();
    sub.reset();
    // The room goes on without it: its events and frames reach nobody.
    rtcsim::control::join("1400", "R", "R.t3");
    rtcsim::control::publish("1400", "R", "R.t3", true, true);
    EXPECT_TRUE(engine->release() == 0);
}

TEST_F(HrtcSubEngineTest, ADeletedSubEngineStillInItsRoomGetsNothing)
{
    ASSERT_TRUE(joinRoom("main"));
    ASSERT_NO_FATAL_FAILURE(initSub());
    rtcsim::control::join("1400", "R", "R.t2");
    rtcsim::control::publish("1400", "R", "R.t2", true, true, 320, 180, 60);
    sub->setRemoteVideoRenderCallback("t2", 1, 1, &frames);
    sub->join(joinContext("R", "U"));
    ASSERT_TRUE(subEvents.waitFor("onJoin 0"));
    sub->startRemoteView("t2");
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 1; }, 5000));
    // Deleted with no leave or release first, so the destructor alone must stop the frames and
    // drop the room's observer.
    sub.reset();
    const size_t after = frames.count();
    rtcsim::control::leave("1400", "R", "R.t2");
    rtcsim::control::join("1400", "R", "R.t4");
    // At 60 frames a second, 150 ms would bring about nine more frames if the callback were still
    // reached.
    EXPECT_FALSE(waitFor([&] { return frames.count() != after; }, 150));
    std::lock_guard<std::mutex> lock(RYL::RyLiveSdkHolderHRTC::getInstance().roomObserversMutex());
    EXPECT_EQ(RYL::RyLiveSdkHolderHRTC::getInstance().roomObserver("R"), nullptr);
}

TEST_F(HrtcSubEngineTest, EveryJoinIsAnsweredOnce)
{
    ASSERT_TRUE(joinRoom("main"));
    ASSERT_NO_FATAL_FAILURE(initSub());
    sub->join(joinContext("A", "U"));
    ASSERT_TRUE(subEvents.waitFor("onJoin 0"));
    expectSwitchesAnsweredOnce(*sub, subEvents, [this](const std::string &room) { return joinContext(room, "U"); });
    EXPECT_EQ(calls("conn joinRoom C C.U").size(), 1u);
}

TEST_F(HrtcSubEngineTest, AJoinForAnotherRoomWaitsForTheLeave)
{
    ASSERT_TRUE(joinRoom("main"));
    ASSERT_NO_FATAL_FAILURE(initSub());
    sub->join(joinContext("A", "U"));
    ASSERT_TRUE(subEvents.waitFor("onJoin 0"));
    sub->join(joinContext("B", "U"));
    // Without a leave, B only waits; the leave below is what lets it start.
    EXPECT_TRUE(calls("conn joinRoom B B.U").empty());
    sub->leave();
    ASSERT_TRUE(waitFor([] { return !calls("conn joinRoom B B.U").empty(); }, 5000));
    // The observer table is read under its mutex. By the time B's join is made, A's entry must be
    // gone.
    std::lock_guard<std::mutex> lock(RYL::RyLiveSdkHolderHRTC::getInstance().roomObserversMutex());
    EXPECT_EQ(RYL::RyLiveSdkHolderHRTC::getInstance().roomObserver("A"), nullptr);
}

} // namespace
} // namespace hrtctest
