// The HRTC engine's room: joins and their queue, roles and the wait for the
// SDK's confirmation, remote users, encoder settings and release.

#include "HrtcTestSupport.h"

#include "rylivertc/RyLiveSdkHolderHRTC.h"

#include "rtcsim/RtcSimControl.h"

#include "../../rycommon/WaitFor.h"

#include <atomic>
#include <future>

namespace hrtctest {
namespace {

using rycommontest::waitFor;

TEST_F(HrtcEngineTest, InvalidJoinRecordsReachNoVendor)
{
    ASSERT_EQ(initEngine(), 0);
    auto join = joinContext();
    // An empty signature is enough to make the record invalid. The error is already recorded when
    // join returns, hence has() and no wait.
    join.userSig.clear();
    engine->join(join);
    EXPECT_TRUE(events.has("onError -10202 Invalid parameter.Please check."));
    EXPECT_TRUE(calls("joinRoom").empty());
}

TEST_F(HrtcEngineTest, JoinLogsTheSignatureMaskedAndReportsJoined)
{
    ASSERT_TRUE(joinRoom());
    ASSERT_EQ(calls("joinRoom").size(), 1u);
    EXPECT_EQ(calls("joinRoom")[0], "hrtc joinRoom r1 s-1 2 1700000000 1");
    getRyCommonLogInstance()->release();
    EXPECT_EQ(
        lines({"[userId=s-1][sig=***][time=1700000000][MOD=liveEngine][type=HWRTC][EV=join][channelId=r1]"}).size(),
        1u);
    // Searches the whole log, so the signature may not appear in any other line either.
    EXPECT_EQ(log().find("sig-secret"), std::string::npos);
}

TEST_F(HrtcEngineTest, AJoinWhileInARoomWaitsForTheLeaveEvent)
{
    ASSERT_TRUE(joinRoom("A"));
    // Both requests are made while room A is still occupied, so neither may reach the SDK yet.
    engine->join(joinContext("B"));
    engine->join(joinContext("A"));
    EXPECT_TRUE(calls("joinRoom B").empty());
    engine->leave();
    ASSERT_TRUE(waitFor([] { return calls("joinRoom B").size() == 1; }, 5000));
    EXPECT_TRUE(events.waitFor("onLeave"));
    EXPECT_EQ(calls("joinRoom A").size(), 1u);
    // The second request for A went with the room left.
    events.clear();
    // The events were cleared so that the wait below sees B's leave and not A's, recorded earlier.
    // Leaving B must not bring the dropped request for A back to life: joinRoom A stays at the one
    // call that opened the test.
    engine->leave();
    ASSERT_TRUE(events.waitFor("onLeave"));
    EXPECT_EQ(calls("joinRoom A").size(), 1u);
}

// Every join is answered once, in the order asked: by its room's answer or
// by a refusal, also one the SDK would not start and those a leave ended.
TEST_F(HrtcEngineTest, EveryJoinIsAnsweredOnce)
{
    ASSERT_EQ(initEngine(), 0);
    // The SDK takes no user id this long; the join behind it goes on.
    engine->join(joinContext("A", std::string(huawei::rtc::kHRTCMaxUserIdSize + 1, 'u')));
    engine->join(joinContext("A"));
    ASSERT_TRUE(events.waitFor("onJoin 0"));
    // Compares the full list, so a second answer to either join or a change of order fails too.
    EXPECT_EQ(joinAnswers(events), (std::vector<std::string>{"onError -10203 hrtc joinRoom failed", "onJoin 0"}));
    expectSwitchesAnsweredOnce(*engine, events, [this](const std::string &room) { return joinContext(room); });
    EXPECT_EQ(calls("joinRoom C").size(), 1u);
}

// The main engine's joins: the SDK's own room, the user as given.
JoinTarget mainJoins(RYL::IRyLiveEngine &engine, rtctest::EventRecorder &events,
                     const std::function<RYL::RyLiveJoinContext(const std::string &room)> &join)
{
    // Describes the main engine to the shared join checks. The user id is s-1 whatever the room.
    // The join text ends in a space so that room A does not match a longer name beginning with A,
    // and the leave text names no room.
    return JoinTarget{engine,
                      events,
                      join,
                      [](const std::string &) { return std::string("s-1"); },
                      [](const std::string &room) { return " joinRoom " + room + " "; },
                      [](const std::string &) { return std::string(" leaveRoom"); }};
}

TEST_F(HrtcEngineTest, ALeaveEndsAnUnansweredJoinWhoseLateAnswerIsNobodys)
{
    // The check itself is shared: it takes its engine, events and journal texts from the
    // JoinTarget built by mainJoins.
    ASSERT_EQ(initEngine(), 0);
    expectEndedJoinsLateAnswerIsNobodys(
        mainJoins(*engine, events, [this](const std::string &room) { return joinContext(room); }));
}

TEST_F(HrtcEngineTest, AnAnswerNeverGivenHoldsTheNextJoinUpOnlyForItsBound)
{
    ASSERT_EQ(initEngine(), 0);
    // Set before any join is made, and short, so that waiting for an answer that never comes costs
    // the test little time.
    engine->setJoinWaitBoundMs(200);
    expectOwedAnswerWaitIsBounded(
        mainJoins(*engine, events, [this](const std::string &room) { return joinContext(room); }));
}

TEST_F(HrtcEngineTest, ALeaveReturnsWhileTheSdkIsStartingTheJoin)
{
    ASSERT_EQ(initEngine(), 0);
    expectLeaveReturnsDuringASlowJoinStart(
        mainJoins(*engine, events, [this](const std::string &room) { return joinContext(room); }));
}

TEST_F(HrtcEngineTest, UsersOfOtherRoomsAreReportedByTheirOwnIds)
{
    ASSERT_TRUE(joinRoom());
    // A user id with a room in front: the SDK knows the user as r2.u7, while the caller is told
    // u7.
    rtcsim::control::join("1400", "r1", "r2.u7");
    ASSERT_TRUE(events.waitFor("onUserJoined u7 0"));
    ASSERT_TRUE(waitFor([] { return !calls("muteRemoteAudio r2.u7 0").empty(); }, 5000));
    // The caller's short id has to be turned back into the SDK's full one, or the mute would name
    // a user the SDK does not have.
    engine->muteRemoteVideoStream("u7", true);
    EXPECT_EQ(calls("muteRemoteVideo r2.u7 1").size(), 1u);
    rtcsim::control::leave("1400", "r1", "r2.u7");
    EXPECT_TRUE(events.waitFor("onUserOffline u7 0"));
    EXPECT_TRUE(events.waitFor("onRemoteVideoStateChanged 0 u7 3"));
    // Once the user has left, u7 no longer stands for r2.u7 and goes to the SDK as given.
    engine->muteRemoteVideoStream("u7", false);
    EXPECT_EQ(calls("muteRemoteVideo u7 0").size(), 1u);
}

TEST_F(HrtcEngineTest, PublishingIsSeenByThePeerAndConfirmedAsAnchor)
{
    ASSERT_TRUE(joinRoom());
    Peer peer("r1", "t1");
    engine->startPreview();
    engine->publish();
    // The role change is confirmed before publish returns, so it can be looked up without waiting.
    EXPECT_TRUE(events.has("onRoleChanged 2 1"));
    EXPECT_TRUE(peer.waitEvent(rtcsim::EventKind::VideoAvailable, "s-1", 1));
    // Asking for the role in force changes nothing.
    const auto before = calls("setUserRole").size();
    engine->setRole(1);
    EXPECT_EQ(calls("setUserRole").size(), before);
}

TEST_F(HrtcEngineTest, RoleWaitEndsAfterItsLimitOrAtTheSdkError)
{
    ASSERT_TRUE(joinRoom());
    ASSERT_NO_FATAL_FAILURE(holdConfirmations(true));
    engine->setConfirmationWaitMs(100);
    // With confirmations held back, setRole returns once the 100 ms are over and reports no
    // change. The engine's role 1 reaches the SDK as 0.
    engine->setRole(1);
    EXPECT_FALSE(events.has("onRoleChanged 2 1"));
    EXPECT_EQ(calls("setUserRole 0").size(), 1u);

    // An error that ends the wait, even one that comes before the wait begins.
    engine->setConfirmationWaitMs(60000);
    // setRole blocks until the wait ends, so it runs on a thread of its own while this one injects
    // the error.
    auto role = std::async(std::launch::async, [this] { engine->setRole(1); });
    // The role was not confirmed the first time, so the same request goes to the SDK again. Seeing
    // the second call also proves that the error is sent after the request.
    ASSERT_TRUE(waitFor([] { return calls("setUserRole 0").size() == 2; }, 5000));
    rtcsim::Event error;
    error.kind = rtcsim::EventKind::Error;
    error.a = 90000017;
    error.text = "role refused";
    rtcsim::control::inject("s-1", error);
    // 20 seconds is far below the 60 second limit set above, so being ready here means the error
    // ended the wait and the limit did not.
    EXPECT_EQ(role.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(events.waitFor("onError 90000017 role refused"));
    ASSERT_NO_FATAL_FAILURE(holdConfirmations(false));
}

TEST_F(HrtcEngineTest, SmallStreamAsLargeAsTheMainOneStepsDown)
{
    ASSERT_EQ(initEngine(), 0);
    RYL::RyLiveVideoEncoderConfig main;
    main.width = 1280, main.height = 720, main.frameRate = 15, main.bitrate = 1200;
    engine->setVideoEncoderConfiguration(main);
    // Asking for a small stream of the main one's size gives a smaller one: 1280x720 becomes
    // 640x360 here, and 320x240 becomes 240x180 below.
    engine->enableSmallVideoStream(true, main);
    EXPECT_EQ(calls("setVideoEncoderConfigs").back(), "hrtc setVideoEncoderConfigs 4096 2 1280x720@3 640x360@2");
    RYL::RyLiveVideoEncoderConfig small;
    small.width = 320, small.height = 240;
    engine->setVideoEncoderConfiguration(small);
    engine->enableSmallVideoStream(true, small);
    EXPECT_EQ(calls("setVideoEncoderConfigs").back(), "hrtc setVideoEncoderConfigs 4096 2 320x240@2 240x180@1");
    engine->enableSmallVideoStream(false, small);
    // Switching the small stream off sends the main configuration again, alone.
    EXPECT_EQ(calls("setVideoEncoderConfigs").back(), "hrtc setVideoEncoderConfigs 4096 1 320x240@2");
    // The step down is silent: the caller gets no error for a small stream that was too large.
    // Only a size with no match, such as the 4000x3000 below, is reported.
    EXPECT_TRUE(events.events().empty());

    RYL::RyLiveVideoEncoderConfig huge;
    huge.width = 4000, huge.height = 3000;
    engine->setVideoEncoderConfiguration(huge);
    EXPECT_TRUE(
        events.has("onError -4001 SetVideoEncoderConfiguration .Video solution not supported.Check width and height"));
}

TEST_F(HrtcEngineTest, NothingReachesTheCallerAfterReleaseAndInitLoadsAgain)
{
    ASSERT_TRUE(joinRoom());
    rtcsim::control::join("1400", "r1", "t1");
    rtcsim::control::publish("1400", "r1", "t1", true, true);
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    ASSERT_TRUE(waitFor([&] { return frames.count() > 2; }, 5000));
    EXPECT_EQ(engine->release(), 0);
    EXPECT_EQ(RYL::RyLiveSdkHolderHRTC::getInstance().engine(), nullptr);
    // Counted after release has returned, since events and frames may still arrive until then.
    const size_t framesAfter = frames.count();
    const size_t eventsAfter = events.events().size();
    // The simulated room lives on without the engine. These two changes would have raised an
    // offline and a joined event for a caller still attached.
    rtcsim::control::leave("1400", "r1", "t1");
    rtcsim::control::join("1400", "r1", "t2");
    // Runs its full 200 ms when all is well, which also gives stray events time to show up before
    // they are counted.
    EXPECT_FALSE(waitFor([&] { return frames.count() != framesAfter; }, 200));
    EXPECT_EQ(events.events().size(), eventsAfter);

    ASSERT_EQ(initEngine(), 0);
    EXPECT_EQ(calls("initialize").size(), 2u);
}

TEST_F(HrtcEngineTest, ReleaseEndsAWaitForAConfirmation)
{
    ASSERT_TRUE(joinRoom());
    ASSERT_NO_FATAL_FAILURE(holdConfirmations(true));
    engine->setConfirmationWaitMs(60000);
    auto role = std::async(std::launch::async, [this] { engine->setRole(1); });
    // Release is called only once the role request has reached the SDK; any earlier, it might find
    // no wait to end.
    ASSERT_TRUE(waitFor([] { return !calls("setUserRole 0").empty(); }, 5000));
    EXPECT_EQ(engine->release(), 0);
    EXPECT_EQ(role.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(initEngine(), 0);
    ASSERT_NO_FATAL_FAILURE(holdConfirmations(false));
}

// A handler that, inside a warning, waits for the library's release to
// begin and then calls back into the engine, as a caller may.
class CallingBackHandler : public rtctest::EventRecorder
{
public:
    explicit CallingBackHandler(RYL::RyLiveEngineHRTCImpl &engine)
        : m_engine(engine)
    {
    }
    void onWarning(int code, const char *message) override
    {
        // Set first, so the test starts the release only while this handler is still running.
        entered = true;
        // Holds the handler until the journal shows the library's release, or for at most 5
        // seconds, so that the call below falls inside the release.
        rtcsim::control::waitJournal("hrtc release", 1, 5000);
        callResult = m_engine.setAudioFrameCallback(nullptr);
        // Recorded last: finding the warning in the events proves that the call into the engine
        // returned.
        rtctest::EventRecorder::onWarning(code, message);
    }
    std::atomic<bool> entered{false};
    // Starts at a value that is neither success (0) nor the expected failure (-1), so a call that
    // was never made is noticed.
    std::atomic<int> callResult{1};

private:
    RYL::RyLiveEngineHRTCImpl &m_engine;
};

TEST_F(HrtcEngineTest, AHandlerCallingTheEngineWhileReleaseWaitsForItEndsCleanly)
{
    CallingBackHandler handler(*engine);
    ASSERT_TRUE(joinRoom());
    engine->registerEventHandle(&handler);
    rtcsim::Event warning;
    warning.kind = rtcsim::EventKind::Warning;
    warning.a = 7;
    warning.text = "late";
    rtcsim::control::inject("s-1", warning);
    ASSERT_TRUE(waitFor([&] { return handler.entered.load(); }, 5000));
    auto release = std::async(std::launch::async, [this] { return engine->release(); });
    // The handler and the release overlap here. If each waited for the other, this bound would be
    // missed.
    ASSERT_EQ(release.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(release.get(), 0);
    // The engine being released offers no library to the handler's call.
    EXPECT_EQ(handler.callResult, -1);
    EXPECT_TRUE(handler.has("onWarning 7 late"));
    EXPECT_EQ(RYL::RyLiveSdkHolderHRTC::getInstance().engine(), nullptr);
    ASSERT_EQ(initEngine(), 0);
}

} // namespace
} // namespace hrtctest
