// TRTC events reaching the caller: the join outcome and its mute-bypass
// requests, members and streams, frames, watches, quality and connection.

#include "EngineTestSupport.h"

#include "../rycommon/WaitFor.h"

#include "rtcsim/RtcSimEndpoint.h"

#include <chrono>

using namespace rtctest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

// Plays a scripted room to the main engine and checks what becomes of each SDK event: a handler
// call, a frame, a log line or a request in the simulator's journal. A test usually places a
// teacher in the room, joins, starts a view or publishes, and then polls for the expected result.
// Things that must not happen are checked after a fixed sleep, longer than the delay that would
// bring them. Tests of delayed checks shorten the delays before they join.
const char *kApp = "1400";
// Has to be the room that joinContext names, or the scripted teacher would publish where the
// engine never looks.
const char *kRoom = "880001";

TEST_F(TrtcEngineTest, EnteringSendsTenMuteBypassRequestsAndRefusalsSendNone)
{
    // A positive enter result means success: the handler hears onJoin 0, while the log line keeps
    // the 850.
    control::setEnterResult("s-1", 850);
    ASSERT_TRUE(joinRoom());
    ASSERT_TRUE(control::waitJournal("MuteBypassStreamAudioReq", 10, 8000));
    // Nine gaps of 300 ms, as the room saw the requests come (a busy machine
    // can only make a gap longer).
    const auto times = control::journalTimes("MuteBypassStreamAudioReq");
    ASSERT_GE(times.size(), 10u);
    // The 20 ms taken off each gap allow for timer and clock jitter.
    for (size_t i = 1; i < 10; ++i)
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(300 - 20)) << "gap " << i;
    // Nor much longer, but for the run's own slow-down.
    EXPECT_LT(times[9] - times[0], std::chrono::milliseconds(9 * 300 + testsupport::scaledMs(1500)));
    // Longer than one gap of 300 ms, so an eleventh request would have arrived by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto requests = control::journalLines("MuteBypassStreamAudioReq");
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_NE(requests[0].find("\"uint32_if_main_mute\":2, \"uint32_if_aux_mute\":1}} }}"), std::string::npos);
    EXPECT_EQ(lines({"[EV=onJoin]", "[result=850]"}).size(), 1u);

    // Negative results reach the handler unchanged, e.g. "onJoin -3318". Journal and events are
    // cleared in each round, so the ten requests of the successful join do not count here.
    for (int refusal : {-3318, -5}) {
        control::clearJournal();
        events.clear();
        control::setEnterResult("s-1", refusal);
        engine->join(joinContext());
        EXPECT_TRUE(events.waitFor("onJoin " + std::to_string(refusal)));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(control::journalLines("MuteBypass").empty());
    }
}

TEST_F(TrtcEngineTest, ScriptedTeacherFramesReachTheRenderCallbackInOrder)
{
    // The teacher is in the room before the engine joins, so the events below tell of a member who
    // was already there.
    control::join(kApp, kRoom, "teacher");
    control::publish(kApp, kRoom, "teacher", true, true, 640, 360, 15);
    ASSERT_TRUE(joinRoom());
    EXPECT_TRUE(events.waitFor("onUserJoined teacher 0"));
    EXPECT_TRUE(events.waitFor("onRemoteVideoStateChanged 1 teacher 0"));
    EXPECT_TRUE(events.waitFor("onRemoteAudioStateChanged 1 teacher 0"));

    FrameRecorder frames;
    EXPECT_EQ(engine->setRemoteVideoRenderCallback("teacher", 1, 1, &frames), 0);
    engine->startRemoteView("teacher");
    EXPECT_EQ(lines({"[EV=startRemoteView]", "[remoteUserId=teacher]", "[customRendering=1]"}).size(), 1u);
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 4; }));
    EXPECT_TRUE(events.waitFor("onFirstRemoteVideoFrame 1 teacher 2 0 640 360"));
    EXPECT_EQ(lines({"[EV=play]", "[remoteUserId=teacher]", "[streamType=0]"}).size(), 1u);
    const auto got = frames.frames();
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].user, "teacher");
        EXPECT_EQ(got[i].pixelFormat, 1);
        EXPECT_EQ(got[i].bufferType, 1);
        EXPECT_EQ(got[i].streamType, 0);
        // 640 x 360 pixels at one and a half bytes each, as in a 4:2:0 picture: 230400 x 1.5 =
        // 345600.
        EXPECT_EQ(got[i].length, 345600u);
        EXPECT_TRUE(got[i].headerValid);
        EXPECT_EQ(got[i].sender, "teacher");
        if (i > 0) {
            // The counter has to grow but not by exactly one: frames may be skipped, never
            // repeated or swapped.
            EXPECT_GT(got[i].counter, got[i - 1].counter);
        }
    }

    // A second callback replaces the first; removing it stops the frames.
    FrameRecorder second;
    engine->setRemoteVideoRenderCallback("teacher", 1, 1, &second);
    // Read after the second callback is set, so the first must be silent from the moment that call
    // returns.
    const size_t before = frames.count();
    ASSERT_TRUE(waitFor([&] { return second.count() >= 2; }));
    EXPECT_EQ(frames.count(), before);
    engine->setRemoteVideoRenderCallback("teacher", 0, 0, nullptr);
    const size_t stopped = second.count();
    // At 15 frames a second, 150 ms would bring about two more frames if the callback were still
    // in use.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(second.count(), stopped);

    control::leave(kApp, kRoom, "teacher");
    EXPECT_TRUE(events.waitFor("onUserOffline teacher 0"));
    EXPECT_TRUE(events.waitFor("onRemoteVideoStateChanged 0 teacher 1"));
}

TEST_F(TrtcEngineTest, PlayWatchLogsTheMissingScreenShareAndReplacedWatchesKeepTheirOwnCheck)
{
    RYL::RyLiveEngineTRTCImpl::Delays d;
    // The check runs 300 ms after a view starts and logs each stream as playing or failed. Here
    // stream 0 plays, and stream 2 fails because nobody shares a screen.
    d.playCheckMs = 300;
    engine->setDelays(d);
    control::join(kApp, kRoom, "teacher");
    control::publish(kApp, kRoom, "teacher", true, false, 320, 180, 30);
    ASSERT_TRUE(joinRoom());
    engine->startRemoteView("teacher");
    ASSERT_TRUE(waitFor([&] { return !lines({"[EV=playFail]", "[streamType=2]"}).empty(); }));
    EXPECT_EQ(lines({"[EV=play]", "[streamType=0]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=playFail]"}).size(), 1u);

    // Nobody plays: both streams fail, once, after the last start only.
    engine->startRemoteView("ghost");
    // The second start comes at 150 ms, before the first one's check at 300 ms, and replaces it;
    // its own check falls at about 450 ms. So two failures are logged, one per stream, and not
    // four.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    engine->startRemoteView("ghost");
    ASSERT_TRUE(waitFor([&] { return lines({"[EV=playFail]", "[remoteUserId=ghost]"}).size() >= 2; }));
    // Longer than a whole check delay, so lines from a check that was not replaced would show up
    // in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(lines({"[EV=playFail]", "[remoteUserId=ghost]"}).size(), 2u);
}

TEST_F(TrtcEngineTest, PublishingAnchorsSendFirstFramesAndTheWatchLogsOnce)
{
    RYL::RyLiveEngineTRTCImpl::Delays d;
    d.publishCheckMs = 200;
    engine->setDelays(d);
    ASSERT_TRUE(joinRoom());
    engine->enableLocalAudio(true);
    engine->startPreview();
    // The preview alone brings the first local frame; publishing has not started yet.
    EXPECT_TRUE(events.waitFor("onFirstLocalVideoFrame 1 0 640 360"));
    engine->publish();
    EXPECT_TRUE(events.waitFor("onLocalVideoStateChanged 3 0"));
    EXPECT_TRUE(events.waitFor("onLocalAudioStateChanged 3"));
    // The test never calls setRole: publish itself turns the audience member (2) into an anchor
    // (1).
    EXPECT_TRUE(events.waitFor("onRoleChanged 2 1"));
    ASSERT_TRUE(waitFor([&] { return lines({"[EV=publishSuccess]", "[streamType=0]"}).size() == 1; }));
    // Goes past the 200 ms check once more, to show that success is logged once and no failure
    // follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(lines({"[EV=publishFail]"}).empty());
}

// A release ends the session's delayed publish check: nothing of it runs
// (or logs) after the release, also not while the log library goes.
TEST_F(TrtcEngineTest, ReleaseEndsTheDelayedPublishCheck)
{
    RYL::RyLiveEngineTRTCImpl::Delays d;
    d.publishCheckMs = 200;
    engine->setDelays(d);
    ASSERT_TRUE(joinRoom());
    engine->publish();
    // The release comes at once, while the check is due 200 ms after publish; sleeping 400 ms
    // covers the moment it would have run.
    engine->release();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(lines({"[EV=publishFail]"}).empty());
}

TEST_F(TrtcEngineTest, QualityConnectionWarningsAndVolumesAreTranslated)
{
    ASSERT_TRUE(joinRoom());
    // Numbers come before the user here, unlike in the event itself, so that many calls need just
    // a kind and one or two values.
    auto inject = [](rtcsim::EventKind kind, int a = 0, int b = 0, const std::string &user = "",
                     const std::string &text = "") {
        control::inject("s-1", rtcsim::Event{kind, user, a, b, 0, text});
    };
    using K = rtcsim::EventKind;
    inject(K::NetworkQuality, 5); // class 3: the initial class, nothing heard
    // Raw 2, 3 and 2 all fall into class 2, so only the first of them is heard; raw 1 then moves
    // to class 1. That makes two events for five injections.
    inject(K::NetworkQuality, 2, 0, "s-1");
    inject(K::NetworkQuality, 3, 0, "s-1");
    inject(K::NetworkQuality, 2, 0, "s-1");
    inject(K::NetworkQuality, 1);
    // The last quality event carries no user, hence the two spaces. Waiting for it first means the
    // count below is taken after the earlier ones were handled.
    ASSERT_TRUE(events.waitFor("onNetworkQualityChanged  1 null 0"));
    EXPECT_EQ(events.count("onNetworkQualityChanged"), 2u);
    EXPECT_TRUE(events.has("onNetworkQualityChanged s-1 2 null 0"));

    inject(K::ConnectionLost);
    inject(K::TryToReconnect);
    inject(K::ConnectionRecovery);
    ASSERT_TRUE(events.waitFor("onConnectionStateChanged 2"));
    // Lost gives state 4, reconnecting 1 and recovered 2. The engine already held 4 when the
    // connection was lost, so the first line has the same state twice: a line is written even
    // without a change.
    EXPECT_EQ(lines({"[EV=onConnectionStateChanged]", "[preState=4][curState=4]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=onConnectionStateChanged]", "[preState=4][curState=1]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=onConnectionStateChanged]", "[preState=1][curState=2]"}).size(), 1u);

    inject(K::Warning, 1102, 0, "", "weak");
    inject(K::Error, -1301, 0, "", "camera");
    // One speaker at 40 with a total of 55 becomes "1 55 teacher=40": the count, the total, then
    // each user's volume.
    inject(K::UserVoiceVolume, 40, 55, "teacher");
    ASSERT_TRUE(events.waitFor("onUserVoiceVolume 1 55 teacher=40"));
    EXPECT_TRUE(events.has("onWarning 1102 weak"));
    EXPECT_TRUE(events.has("onError -1301 camera"));
    // Warnings are logged under EV=error too. The keys are matched as one piece, so their order
    // counts as well.
    EXPECT_EQ(lines({"[EV=error][channelId=880001][EV=error][errCode=1102]"}).size(), 1u);
}

TEST_F(TrtcEngineTest, AfterReleaseNothingReachesTheOldHandlerOrRenderCallbacks)
{
    control::join(kApp, kRoom, "teacher");
    control::publish(kApp, kRoom, "teacher", true, true, 320, 180, 60);
    ASSERT_TRUE(joinRoom());
    FrameRecorder frames;
    engine->setRemoteVideoRenderCallback("teacher", 1, 1, &frames);
    engine->startRemoteView("teacher");
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 3; }));
    engine->release();
    // Both counts are taken after release has returned, so whatever release itself reports is
    // included and anything later is a failure.
    const size_t heard = events.events().size();
    const size_t seen = frames.count();
    // The share and the warning are fresh events for the old handler, and at 60 frames a second
    // the 200 ms below would bring about twelve more frames.
    control::share(kApp, kRoom, "teacher", true);
    control::inject("s-1", rtcsim::Event{rtcsim::EventKind::Warning, "", 1, 0, 0, "late"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.events().size(), heard);
    EXPECT_EQ(frames.count(), seen);
}

} // namespace
