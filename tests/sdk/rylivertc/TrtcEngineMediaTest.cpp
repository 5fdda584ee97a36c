// Encoders, preview, local audio and the audio frame callback, remote view
// stops and mutes of the TRTC engine.

#include "EngineTestSupport.h"

#include "../rycommon/WaitFor.h"

#include <chrono>

using namespace rtctest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

// Drives the TRTC engine's media calls and checks what comes out on three sides: the calls that
// reached the simulated SDK, read from its journal, the engine's own log lines, and the events the
// handler recorded. Each test calls initEngine first and then works on the fixture's engine. A
// journal search matches part of a line, so a bare call name counts that call with whatever values
// it carried. Frames come in their own time, so tests that need them poll with waitFor before they
// look. The helper here fills the encoder settings, and its default 15 fps and 800 bitrate
// reappear in the expected journal lines.
RYL::RyLiveVideoEncoderConfig encoder(int width, int height, int fps = 15, int bitrate = 800)
{
    RYL::RyLiveVideoEncoderConfig c;
    c.width = width;
    c.height = height;
    c.frameRate = fps;
    c.bitrate = bitrate;
    return c;
}

TEST_F(TrtcEngineTest, EncoderSizesComeFromTheResolutionTable)
{
    initEngine();
    engine->setVideoEncoderConfiguration(encoder(640, 360));
    EXPECT_EQ(control::journalLines("setVideoEncoderParam resolution=108 fps=15 bitrate=800").size(), 1u);
    EXPECT_EQ(lines({"[EV=setVideoEncoderConfiguration]", "[stage=end][resolution=108]"}).size(), 1u);

    // Orientation matters: 640x360 maps to 108, but the same sides swapped are refused.
    engine->setVideoEncoderConfiguration(encoder(360, 640));
    // The size is checked even when the small stream is being switched off, so 100x100 is refused
    // here too.
    engine->enableSmallVideoStream(false, encoder(100, 100));
    // Still one line, the one from 640x360: a refused size never reaches the SDK.
    EXPECT_EQ(control::journalLines("setVideoEncoderParam").size(), 1u);
    EXPECT_TRUE(control::journalLines("enableEncSmallVideoStream").empty());
    // Comparing the whole list also proves that the accepted 640x360 raised no event.
    EXPECT_EQ(events.events(),
              (std::vector<std::string>{
                  "onError -4001 SetVideoEncoderConfiguration .Video solution not supported.Check width and height",
                  "onError -4001 SetSubVideoEncoderParam .Video solution not supported.Check width and height"}));
    EXPECT_EQ(lines({"[EV=setVideoEncoderConfiguration]", "[result=resoluion_not_supported]"}).size(), 1u);
    engine->enableSmallVideoStream(true, encoder(320, 180));
    EXPECT_EQ(control::journalLines("enableEncSmallVideoStream enable=1 resolution=104").size(), 1u);
}

TEST_F(TrtcEngineTest, CaptureVolumeIsClampedAndReadBack)
{
    initEngine();
    engine->setAudioCaptureVolume(150);
    // The log keeps the 150 the caller asked for, while the SDK is given 100.
    EXPECT_EQ(lines({"[EV=setAudioCaptureVolume]", "[volume=150]"}).size(), 1u);
    EXPECT_EQ(control::journalLines("setAudioCaptureVolume volume=100").size(), 1u);
    engine->setAudioCaptureVolume(-5);
    EXPECT_EQ(engine->getAudioCaptureVolume(), 0);
    // The lower bound is applied before logging, unlike the upper one: -5 is logged as 0, but 150
    // above as 150.
    EXPECT_EQ(lines({"[EV=setAudioCaptureVolume]", "[volume=0]"}).size(), 1u);
    RYL::RyLiveAudioEncoderConfig audio;
    audio.volume = 130; // passed on unclamped
    engine->setAudioEncoderConfiguration(audio);
    EXPECT_EQ(control::journalLines("setAudioCaptureVolume volume=130").size(), 1u);
}

TEST_F(TrtcEngineTest, PreviewAsksForTheSwitchStrategyAndUsesTheWindowUnlessRenderedByTheCaller)
{
    initEngine();
    // A made-up handle is enough, as the journal tells only whether a window was given.
    engine->setupLocalVideoHwnd(reinterpret_cast<HWND>(0x10));
    engine->startPreview();
    EXPECT_EQ(
        control::journalLines(
            "callExperimentalAPI {\"api\":\"setAudioDeviceSwitchStrategy\",\"params\" :{\"autoSwitchStrategy\":0}}")
            .size(),
        1u);
    EXPECT_EQ(control::journalLines("startLocalPreview window=1").size(), 1u);
    // No role was set in this test, yet one switch to role 21 has reached the SDK by now.
    EXPECT_EQ(control::journalLines("switchRole role=21").size(), 1u);

    FrameRecorder local;
    // The window set above stays set, but with a render callback in place the next preview starts
    // without it.
    EXPECT_EQ(engine->setLocalVideoRenderCallback(1, 1, &local), 0);
    engine->startPreview();
    EXPECT_EQ(control::journalLines("startLocalPreview window=0").size(), 1u);
    // Must be an assertion that ends the test: front() below needs at least one frame.
    ASSERT_TRUE(waitFor([&] { return local.count() >= 2; }));
    EXPECT_EQ(local.frames().front().user, "");

    engine->stopPreview();
    EXPECT_TRUE(events.has("onLocalVideoStateChanged 0 0"));
    EXPECT_TRUE(events.has("onLocalAudioStateChanged 0"));
    // The recorder is a local of this test and the engine outlives it, so the callback is taken
    // off before the test returns.
    EXPECT_EQ(engine->setLocalVideoRenderCallback(0, 0, nullptr), 0);
}

TEST_F(TrtcEngineTest, RemovingTheAudioCallbackWaitsAndNoFrameFollows)
{
    initEngine();
    AudioRecorder audio;
    EXPECT_EQ(engine->setAudioFrameCallback(&audio), 0);
    engine->enableLocalAudio(true);
    ASSERT_TRUE(waitFor([&] { return audio.frames >= 3; }));
    EXPECT_EQ(audio.length, 1920u);
    EXPECT_EQ(audio.sampleRate, 48000u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->setAudioFrameCallback(nullptr), 0);
    // Removing the callback blocks its caller for at least half a second.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Local audio is still on during this pause, so an unchanged count shows that the callback was
    // detached, not that the capture had ended.
    const int after = audio.frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(audio.frames, after);
    engine->enableLocalAudio(false);
    EXPECT_EQ(control::journalLines("stopLocalAudio").size(), 1u);
}

TEST_F(TrtcEngineTest, StopRemoteViewTellsTheHandlerAndMutesReachTheSdk)
{
    initEngine();
    // An empty user id stops every remote view: it becomes stopAllRemoteView, and its events carry
    // an empty name, hence the two spaces below.
    engine->stopRemoteView("");
    engine->stopRemoteView("teacher");
    EXPECT_EQ(events.events(), (std::vector<std::string>{
                                   "onRemoteVideoStateChanged 0  3", "onRemoteAudioStateChanged 0  3",
                                   "onRemoteVideoStateChanged 0 teacher 3", "onRemoteAudioStateChanged 0 teacher 3"}));
    EXPECT_EQ(control::journalLines("stopAllRemoteView").size(), 1u);
    EXPECT_EQ(control::journalLines("stopRemoteView userId=teacher").size(), 1u);

    // A null view is accepted, and both the main and the sub stream then start with window 0.
    engine->setupRemoteVideoView("t2", nullptr);
    engine->startRemoteView("t2");
    EXPECT_EQ(lines({"[EV=startRemoteView]", "[remoteUserId=t2]", "[wid=0]"}).size(), 1u);
    engine->startRemoteSubStreamView("t2");
    EXPECT_EQ(control::journalLines("startRemoteSubStreamView userId=t2 window=0").size(), 1u);
    engine->setupRemoteVideoStreamType("t2", 1);
    engine->muteRemoteAudioStream("t2", true);
    engine->muteRemoteVideoStream("t2", true);
    // One mute for all is set and the other cleared, so the loop below sees both 1 and 0 passed
    // through.
    engine->muteRemoteAllAudioStream(true);
    engine->muteRemoteAllVideoStream(false);
    for (const char *call :
         {"setRemoteVideoStreamType userId=t2 type=1", "muteRemoteAudio userId=t2 mute=1",
          "muteRemoteVideoStream userId=t2 mute=1", "muteAllRemoteAudio mute=1", "muteAllRemoteVideoStreams mute=0"})
        EXPECT_EQ(control::journalLines(call).size(), 1u) << call;
    EXPECT_EQ(lines({"[EV=setupRemoteVideoStreamType]", "[UID=t2][streamtype=1]"}).size(), 1u);
}

} // namespace
