// The HRTC engine's media: remote frames through render callbacks, the
// device follower, capture volume and the camera watermark as peers see it.

#include "HrtcTestSupport.h"

#include "RyLiveDeviceListenerRegistry.h"
#include "RyLiveSdkHolderHRTC.h"

#include "rtcsim/RtcSimControl.h"
#include "rylivertc/IRyLiveDeviceManager.h"
#include "rylivertc/RyLiveRtc.h"

#include "../../rycommon/WaitFor.h"

#include <atomic>
#include <thread>

namespace hrtctest {
namespace {

using rycommontest::waitFor;

TEST_F(HrtcEngineTest, RemoteFramesReachTheRenderCallbackInOrder)
{
    ASSERT_TRUE(joinRoom());
    rtcsim::control::join("1400", "r1", "t1");
    rtcsim::control::publish("1400", "r1", "t1", true, true, 640, 360, 30);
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
        EXPECT_EQ(got[i].streamType, 1);
        EXPECT_EQ(got[i].width, 640u);
        EXPECT_EQ(got[i].height, 360u);
        EXPECT_EQ(got[i].length, 640u * 360 * 3 / 2);
        EXPECT_TRUE(got[i].headerValid);
        if (i > 0) {
            EXPECT_GT(got[i].counter, got[i - 1].counter);
        }
    }
    // (0, 0, null) removes the callback: frames stop reaching it.
    engine->setRemoteVideoRenderCallback("t1", 0, 0, nullptr);
    const size_t removed = frames.count();
    EXPECT_FALSE(waitFor([&] { return frames.count() != removed; }, 150));
    getRyCommonLogInstance()->release();
    EXPECT_EQ(lines({"[EV=setRemoteVideoRenderCallback]", "[formate=2][type=1][stage=hw not support]"}).size(), 1u);
}

TEST_F(HrtcEngineTest, LargeFramesAreMainStreamFrames)
{
    ASSERT_TRUE(joinRoom());
    rtcsim::control::join("1400", "r1", "t1");
    rtcsim::control::publish("1400", "r1", "t1", true, true, 1280, 720, 30);
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->setupRemoteVideoStreamType("t1", 1);
    engine->startRemoteView("t1");
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 2; }, 5000));
    EXPECT_EQ(frames.frames()[0].streamType, 0);
    EXPECT_FALSE(calls("startRemoteView t1 1 0").empty());
}

TEST_F(HrtcEngineTest, DeviceChoicesFollowByNameAndVolumesAreClamped)
{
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
    const size_t before = calls("selectVideoDevice").size();
    registry.notifyDeviceChanged(3, "hd cam");
    EXPECT_EQ(calls("selectVideoDevice").size(), before);

    rtcsim::control::clearJournal();
    engine->setAudioCaptureVolume(150);
    EXPECT_EQ(rtcsim::control::journalLines("setRecordingVolume"), std::vector<std::string>{"hrtc setRecordingVolume 100"});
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
            frame = peer.lastFrame("s-1", rtcsim::kMainStream, &w, &h);
            return !frame.empty();
        },
        5000));
    // 10 % of 640 wide, at the middle of the frame: white, fully opaque.
    EXPECT_EQ(frame[(h / 2 + 5) * w + w / 2 + 10], 235);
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
    ASSERT_TRUE(waitFor([&] { return frames.count() > 0 && audio.frames > 0; }, 5000));
    std::atomic<bool> stop{false};
    std::thread toggler([&] {
        while (!stop) {
            engine->setRemoteVideoRenderCallback("t1", 0, 0, nullptr);
            engine->setAudioFrameCallback(nullptr);
            engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
            engine->setAudioFrameCallback(&audio);
        }
    });
    std::this_thread::yield();
    waitFor([&] { return frames.count() > 10; }, 2000);
    engine->release();
    stop = true;
    toggler.join();
    engine->release();
    const size_t after = frames.count();
    const int audioAfter = audio.frames;
    EXPECT_FALSE(waitFor([&] { return frames.count() != after || audio.frames != audioAfter; }, 150));
}

} // namespace
} // namespace hrtctest
