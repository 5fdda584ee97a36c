// The HRTC engine's media: remote frames through render callbacks, the
// device follower, capture volume and the camera watermark as peers see it.

#include "HrtcTestSupport.h"

#include "rylivertc/RyLiveDeviceListenerRegistry.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"

#include "rtcsim/RtcSimControl.h"
#include "rylivertc/IRyLiveDeviceManager.h"
#include "rylivertc/RyLiveRtc.h"

#include "../../rycommon/WaitFor.h"

#include <atomic>
#include <functional>
#include <thread>

namespace hrtctest {
namespace {

using rycommontest::waitFor;

// Runs one remote user's 640x360 video through the whole path: the callback is registered, the
// view is started, frames are checked for format and order, and then the callback is removed.
TEST_F(HrtcEngineTest, RemoteFramesReachTheRenderCallbackInOrder)
{
    ASSERT_TRUE(joinRoom());
    rtcsim::control::join("1400", "r1", "t1");
    rtcsim::control::publish("1400", "r1", "t1", true, true, 640, 360, 30);
    // Format 2 is turned down, yet the call still returns 0. The refusal shows only in the log
    // line checked at the end, and the format 1 registration that follows is the one the frames
    // obey.
    EXPECT_EQ(engine->setRemoteVideoRenderCallback("t1", 2, 1, &frames), 0);
    EXPECT_EQ(engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames), 0);
    engine->startRemoteView("t1");
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 5; }, 5000));
    EXPECT_TRUE(events.waitFor("onFirstRemoteVideoFrame 1 t1 2 0 640 360"));
    EXPECT_FALSE(calls("startRemoteView t1 1 3").empty());
    const auto got = frames.frames();
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].user, "t1");
        EXPECT_EQ(got[i].pixelFormat, 1);
        EXPECT_EQ(got[i].bufferType, 1);
        // The type reported for a 640x360 frame is 1, while the 1280x720 frames of the next test
        // carry 0.
        EXPECT_EQ(got[i].streamType, 1);
        EXPECT_EQ(got[i].width, 640u);
        EXPECT_EQ(got[i].height, 360u);
        // One and a half bytes per pixel, as in planar 4:2:0 video: 640 * 360 = 230400, times 3 /
        // 2 = 345600 bytes.
        EXPECT_EQ(got[i].length, 640u * 360 * 3 / 2);
        EXPECT_TRUE(got[i].headerValid);
        if (i > 0) {
            // Strictly greater, so a frame delivered twice fails here just as a swapped pair does.
            EXPECT_GT(got[i].counter, got[i - 1].counter);
        }
    }
    // (0, 0, null) removes the callback: frames stop reaching it.
    engine->setRemoteVideoRenderCallback("t1", 0, 0, nullptr);
    // Counted after the removal has returned, so a frame delivered during that call is not held
    // against it. At 30 frames a second, 150 ms would otherwise bring about four more.
    const size_t removed = frames.count();
    EXPECT_FALSE(waitFor([&] { return frames.count() != removed; }, 150));
    getRyCommonLogInstance()->release();
    EXPECT_EQ(lines({"[EV=setRemoteVideoRenderCallback]", "[formate=2][type=1][stage=hw not support]"}).size(), 1u);
}

TEST_F(HrtcEngineTest, LargeFramesAreMainStreamFramesAndTheSmallStreamIsHalfTheSize)
{
    ASSERT_TRUE(joinRoom());
    rtcsim::control::join("1400", "r1", "t1");
    rtcsim::control::publish("1400", "r1", "t1", true, true, 1280, 720, 30);
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 2; }, 5000));
    EXPECT_EQ(frames.frames()[0].streamType, 0);
    EXPECT_EQ(frames.frames()[0].width, 1280u);
    // The small stream asked for: what arrives shrinks, and the next start
    // of the view asks the library for it too.
    engine->setupRemoteVideoStreamType("t1", 1);
    ASSERT_TRUE(waitFor([&] { return frames.frames().back().width == 640; }, 5000));
    EXPECT_EQ(frames.frames().back().height, 360u);
    EXPECT_EQ(frames.frames().back().streamType, 1);
    engine->startRemoteView("t1");
    EXPECT_FALSE(calls("startRemoteView t1 1 0").empty());
    engine->setupRemoteVideoStreamType("t1", 0);
    EXPECT_TRUE(waitFor([&] { return frames.frames().back().width == 1280; }, 5000));
}

TEST_F(HrtcEngineTest, RemoteMutesStopWhatReachesTheEngine)
{
    ASSERT_TRUE(joinRoom());
    for (const char *user : {"t1", "t2"}) {
        rtcsim::control::join("1400", "r1", user);
        rtcsim::control::publish("1400", "r1", user, true, true, 320, 180, 30);
        // Both users must be known to the engine before the mutes begin. Only t1 gets a render
        // callback, so the frame counts below are its alone; t2 serves the audio cases.
        ASSERT_TRUE(events.waitFor(std::string("onUserJoined ") + user + " 0"));
    }
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 2; }, 5000));

    // A mute lets at most the frame already under way through; lifting it
    // brings the frames back.
    const struct
    {
        const char *name;
        std::function<void(bool)> mute;
    } videoCases[] = {
        {"the user", [&](bool on) { engine->muteRemoteVideoStream("t1", on); }},
        {"everyone", [&](bool on) { engine->muteRemoteAllVideoStream(on); }},
    };
    for (const auto &c : videoCases) {
        SCOPED_TRACE(c.name);
        c.mute(true);
        const size_t muted = frames.count();
        // This wait is meant to run out. At 30 frames a second about nine frames would arrive in
        // 300 ms, so one late frame is easily told from a mute that does nothing.
        EXPECT_FALSE(waitFor([&] { return frames.count() > muted + 1; }, 300));
        c.mute(false);
        // Needs at least four frames more than were counted at the mute, of which the late one can
        // account for just one.
        EXPECT_TRUE(waitFor([&] { return frames.count() > muted + 3; }, 5000));
    }

    // Muted audio: the user's volumes are no longer reported. Events come in
    // order, so once a warning sent after them is in, the reports made while
    // muted have been passed over or handed on.
    const struct
    {
        const char *name;
        std::function<void(bool)> mute;
        // Whether t2 is still reported while the mute is on: muting t1 alone must leave t2
        // audible.
        bool t2Heard;
    } audioCases[] = {
        {"the user", [&](bool on) { engine->muteRemoteAudioStream("t1", on); }, true},
        {"everyone", [&](bool on) { engine->muteRemoteAllAudioStream(on); }, false},
    };
    // Injects a volume event for the user and returns the line the recorder should then hold, for
    // example "onUserVoiceVolume 1 90 t1=11".
    const auto report = [](const char *user, int volume) {
        rtcsim::Event e;
        e.kind = rtcsim::EventKind::UserVoiceVolume;
        e.user = user;
        e.a = volume;
        e.b = 90;
        rtcsim::control::inject("s-1", e);
        return "onUserVoiceVolume 1 90 " + std::string(user) + "=" + std::to_string(volume);
    };
    // Raised before each report so that no two lines are alike: the first case uses 11, 12 and 13,
    // the second 14, 15 and 16. With a repeated volume, a line from an earlier step could satisfy
    // a later check.
    int volume = 10;
    for (const auto &c : audioCases) {
        SCOPED_TRACE(c.name);
        c.mute(true);
        const std::string t1 = report("t1", ++volume);
        const std::string t2 = report("t2", ++volume);
        rtcsim::Event marker;
        marker.kind = rtcsim::EventKind::Warning;
        // The marker takes the volume of the t2 report just sent, 12 and then 15, so each case
        // waits for its own warning.
        marker.a = volume;
        marker.text = "marker";
        rtcsim::control::inject("s-1", marker);
        ASSERT_TRUE(events.waitFor("onWarning " + std::to_string(volume) + " marker"));
        EXPECT_FALSE(events.has(t1));
        EXPECT_EQ(events.has(t2), c.t2Heard);
        c.mute(false);
        EXPECT_TRUE(events.waitFor(report("t1", ++volume)));
    }
}

TEST_F(HrtcEngineTest, DeviceChoicesFollowByNameAndVolumesAreClamped)
{
    // The order of plugging matters: cam-b has to be listed first for the choice below to fall on
    // it.
    rtcsim::control::plugDevice(2, {"cam-b", "Cam"});
    rtcsim::control::plugDevice(2, {"cam-a", "HD Cam"});
    ASSERT_EQ(initEngine(), 0);
    RYL::IRyLiveDeviceManager *manager = getDeviceManager();
    ASSERT_NE(manager, nullptr);
    // "HD Cam" holds both names; the first listed that it contains wins.
    manager->setVideoDevice("cam-a");
    ASSERT_FALSE(calls("selectVideoDevice").empty());
    EXPECT_EQ(calls("selectVideoDevice").back(), "hrtc selectVideoDevice cam-b");

    // Letter case counts.
    auto &registry = RYL::RyLiveDeviceListenerRegistry::getInstance();
    // Neither "Cam" nor "HD Cam" is contained in "hd cam", so the notification must add no
    // selection to the ones already counted.
    const size_t before = calls("selectVideoDevice").size();
    registry.notifyDeviceChanged(3, "hd cam");
    EXPECT_EQ(calls("selectVideoDevice").size(), before);

    rtcsim::control::clearJournal();
    engine->setAudioCaptureVolume(150);
    EXPECT_EQ(rtcsim::control::journalLines("setRecordingVolume"),
              std::vector<std::string>{"hrtc setRecordingVolume 100"});
    // A negative volume mutes the recording and sets no volume: the count of setRecordingVolume
    // stays at the one call made for 150, and the getter still answers 100 at the end.
    engine->setAudioCaptureVolume(-5);
    EXPECT_EQ(calls("muteRecording 1").size(), 1u);
    EXPECT_EQ(calls("setRecordingVolume").size(), 1u);
    manager->setPlaybackDeviceVolume(80);
    EXPECT_EQ(calls("setPlaybackVolume 80").size(), 1u);
    EXPECT_EQ(engine->getAudioCaptureVolume(), 100);
}

TEST_F(HrtcEngineTest, ThePeerSeesTheWatermarkOnTheCamera)
{
    const std::string png = logDir.path() + "/mark.png";
    ASSERT_NO_FATAL_FAILURE(writePng(png, 64, 32, 255, 255, 255, 255));
    ASSERT_TRUE(joinRoom());
    Peer peer("r1", "t1");
    RYL::RyLiveWaterMark mark;
    mark.imagePath = png;
    mark.xOffset = 0.5f;
    mark.yOffset = 0.5f;
    // The mark's width is a share of the frame's: 0.1 * 640 = 64 pixels, which is also the width
    // of the image, so it is drawn without scaling across.
    mark.widthRatio = 0.1f;
    engine->setWaterMark(mark);
    engine->startPreview();
    engine->publish();
    ASSERT_TRUE(peer.waitEvent(rtcsim::EventKind::VideoAvailable, "s-1", 1));
    peer.endpoint().subscribe("s-1", rtcsim::kMainStream, true);
    std::vector<uint8_t> frame;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // Each poll overwrites the frame and its size together, so w and h belong to the frame
            // that ended the wait.
            frame = peer.lastFrame("s-1", rtcsim::kMainStream, &w, &h);
            return !frame.empty();
        },
        5000));
    // 10 % of 640 wide, at the middle of the frame: white, fully opaque.
    EXPECT_EQ(frame[(h / 2 + 5) * w + w / 2 + 10], 235);
    // With w = 640 the mark covers columns 320 to 383. Offset 63 is its last column and offset 64
    // the first one outside, which pins the width to the pixel.
    EXPECT_EQ(frame[(h / 2 + 5) * w + w / 2 + 63], 235);
    EXPECT_NE(frame[(h / 2 + 5) * w + w / 2 + 64], 235);
}

TEST_F(HrtcEngineTest, FramesRacingCallbackRemovalAndReleaseEndCleanly)
{
    ASSERT_TRUE(joinRoom());
    rtcsim::control::join("1400", "r1", "t1");
    rtcsim::control::publish("1400", "r1", "t1", true, true, 320, 180, 60);
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteView("t1");
    engine->enableLocalAudio(true);
    ASSERT_EQ(engine->setAudioFrameCallback(&audio), 0);
    // Video and audio must both be flowing before the race starts, or the removals would have
    // nothing to collide with.
    ASSERT_TRUE(waitFor([&] { return frames.count() > 0 && audio.frames > 0; }, 5000));
    std::atomic<bool> stop{false};
    // Swaps both callbacks in and out while frames arrive and while the engine is released. An
    // ASSERT placed between here and the join would leave the test with the thread still joinable,
    // which ends the whole program.
    std::thread toggler([&] {
        while (!stop) {
            engine->setRemoteVideoRenderCallback("t1", 0, 0, nullptr);
            engine->setAudioFrameCallback(nullptr);
            engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
            engine->setAudioFrameCallback(&audio);
        }
    });
    std::this_thread::yield();
    // The result is ignored on purpose: this only gives the race time, up to two seconds.
    waitFor([&] { return frames.count() > 10; }, 2000);
    engine->release();
    stop = true;
    toggler.join();
    // The toggler may have registered callbacks again after the first release, so the engine is
    // released once more before the final counts are taken.
    engine->release();
    const size_t after = frames.count();
    const int audioAfter = audio.frames;
    EXPECT_FALSE(waitFor([&] { return frames.count() != after || audio.frames != audioAfter; }, 150));
}

} // namespace
} // namespace hrtctest
