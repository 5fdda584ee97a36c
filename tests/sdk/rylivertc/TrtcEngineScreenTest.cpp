// Screen sharing, system sound and the watermark of the TRTC engine.

#include "EngineTestSupport.h"

#include "../rycommon/WaitFor.h"

#include "rtcsim/RtcSimEndpoint.h"

using namespace rtctest;
using rycommontest::waitFor;
namespace control = rtcsim::control;

namespace {

// Checks screen sharing from picking a source to a peer receiving the picture, and the sub stream
// settings, system sound and watermark calls around it. The simulated SDK supplies the sources and
// journals each call, and the engine's log shows which resolution a capture chose. A second
// simulated endpoint in the same room proves that real frames arrive. Sub stream settings live in
// the engine between calls, so what one capture starts with depends on the last setting accepted
// before it.
TEST_F(TrtcEngineTest, SourceListIsOneObjectRefilledOnEveryRequest)
{
    initEngine();
    SIZE thumb, icon;
    thumb.cx = 160;
    thumb.cy = 90;
    RYL::IRyScreenCaptureSourceList *list = engine->getScreenCaptureSources(thumb, icon);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getSourceInfo(0).sourceName, "Screen 1");
    EXPECT_EQ(list->getSourceInfo(0).type, 1);
    EXPECT_NE(list->getSourceInfo(0).thumbnail.buffer, nullptr);
    // Four bytes a pixel: 160 x 90 x 4 = 57600.
    EXPECT_EQ(list->getSourceInfo(0).thumbnail.length, 160u * 90u * 4u);
    // An index past the end, here 5 of 2, gives an empty entry instead of failing.
    EXPECT_EQ(list->getSourceInfo(5).sourceName, "");
    EXPECT_EQ(list->getSourceInfo(5).thumbnail.buffer, nullptr);

    rtcsim::ScreenSource only;
    only.type = 0;
    only.id = 0x2002;
    only.name = "Board";
    control::setScreenSources({only});
    // The same pointer comes back with new contents, so a caller that needs the earlier entries
    // must copy them before asking again.
    EXPECT_EQ(engine->getScreenCaptureSources(thumb, icon), list);
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->getSourceInfo(0).sourceName, "Board");
    control::setScreenSources({});
    engine->getScreenCaptureSources(thumb, icon);
    EXPECT_EQ(list->getCount(), 0);

    // The source list is empty by now, yet the selection still reaches the SDK: the target is not
    // looked up in the list.
    RYL::RyScreenCaptureSourceInfo source;
    source.sourceName = "Board";
    RECT area;
    RYL::RyScreenCaptureProperty property;
    property.captureMouse = 0x100; // low byte zero: false
    property.highlightTarget = 1;
    engine->selectScreenCaptureTarget(source, area, property);
    // Only the mouse and highlight fields were set by this test; the others, highPerformance=1
    // among them, are what the structures start with.
    EXPECT_EQ(control::journalLines("selectScreenCaptureTarget type=0 name=Board rect=0,0,0,0 mouse=0 highlight=1 "
                                    "highPerformance=1 highlightColor=0 highlightWidth=0 childWindows=0")
                  .size(),
              1u);
    // The list is read again after the release, so the object must outlive it and only its entries
    // go.
    engine->release();
    EXPECT_EQ(list->getCount(), 0);
}

TEST_F(TrtcEngineTest, ScreenShareReachesAPeerAsTheSubStream)
{
    rtcsim::Endpoint peer("peer");
    std::atomic<int> subFrames{0};
    std::atomic<uint32_t> width{0};
    peer.setVideoSink([&](const std::string &user, rtcsim::VideoFrame &frame) {
        if (user == "s-1" && frame.streamType == 2) {
            // The width is stored before the count goes up, so once two frames are counted the
            // width is there to read.
            width = frame.width;
            ++subFrames;
        }
    });
    // The peer has to be in the engine's own room, or it would never see the frames of s-1.
    peer.enter("1400", "880001", "teacher", true, 1);
    ASSERT_TRUE(joinRoom());
    engine->publish();
    // No sub stream settings were given, so the capture uses the engine's defaults: resolution
    // 108, 15 fps and bitrate 550.
    engine->startScreenCapture(nullptr);
    EXPECT_EQ(lines({"[EV=startScreenCapture]", "[videoResolution=108]"}).size(), 1u);
    EXPECT_EQ(control::journalLines("startScreenCapture window=0 type=2 resolution=108 fps=15 bitrate=550").size(), 1u);
    peer.subscribe("s-1", 2, true);
    ASSERT_TRUE(waitFor([&] { return subFrames >= 2; }));
    // Resolution 108 stands for 640x360, which gives the width expected here.
    EXPECT_EQ(width, 640u);
    // The start is answered by one mute-bypass request (ten came with the join).
    EXPECT_TRUE(control::waitJournal("MuteBypassStreamAudioReq", 11, 6000));

    engine->pauseScreenCapture();
    engine->resumeScreenCapture();
    engine->stopScreenCapture();
    for (const char *call : {"pauseScreenCapture", "resumeScreenCapture", "stopScreenCapture"})
        EXPECT_EQ(control::journalLines(call).size(), 1u) << call;
}

TEST_F(TrtcEngineTest, SubStreamParametersAreCheckedAndKept)
{
    initEngine();
    RYL::RyLiveVideoEncoderConfig hd;
    hd.width = 1280;
    hd.height = 720;
    hd.frameRate = 10;
    hd.bitrate = 1200;
    engine->setSubVideoEncoderParam(hd);
    EXPECT_EQ(control::journalLines("setSubStreamEncoderParam resolution=112 fps=10 bitrate=1200").size(), 1u);
    // Only the sides are swapped, so nothing but the size can be the reason for the refusal.
    RYL::RyLiveVideoEncoderConfig portrait = hd;
    portrait.width = 720;
    portrait.height = 1280;
    engine->setSubVideoEncoderParam(portrait);
    EXPECT_TRUE(
        events.has("onError -4001 SetSubVideoEncoderParam .Video solution not supported.Check width and height"));
    engine->startScreenCapture(nullptr);
    // Still 112, the value for 1280x720: the refused portrait size did not replace the accepted
    // setting.
    EXPECT_EQ(lines({"[EV=startScreenCapture]", "[videoResolution=112]"}).size(), 1u);
    engine->stopScreenCapture();

    // Frame rate and bitrate are left at their defaults here, and the next capture starts in
    // auto_adjust mode.
    RYL::RyLiveVideoEncoderConfig automatic;
    automatic.width = 960;
    automatic.height = 540;
    engine->setSubVideoEncoderParam(automatic);
    engine->startScreenCapture(nullptr);
    EXPECT_EQ(lines({"[EV=startScreenCapture]", "[mode=auto_adjust]"}).size(), 1u);
    // A single match also shows that the earlier capture, with its full settings, did not use the
    // automatic parameters.
    EXPECT_EQ(control::journalLines("params=auto").size(), 1u);

    engine->setSystemAudioLoopbackVolume(60);
    engine->setSubVideoMixVolume(70);
    // The journal tells only that a path was given, not which one.
    engine->startSystemAudioLoopback("/tmp/x");
    engine->stopSystemAudioLoopback();
    RYL::RyLiveWaterMark mark;
    mark.streamType = 2;
    mark.imagePath = "mark.png";
    // A quarter is exact in a float, so it is journalled as plain 0.25.
    mark.widthRatio = 0.25f;
    engine->setWaterMark(mark);
    EXPECT_EQ(lines({"[EV=setSystemAudioLoopbackVolume]", "[volume=60]"}).size(), 1u);
    EXPECT_EQ(lines({"[EV=setWaterMark]", "[stage=end]"}).size(), 1u);
    for (const char *call : {"setSystemAudioLoopbackVolume volume=60", "setSubStreamMixVolume volume=70",
                             "startSystemAudioLoopback path=given", "stopSystemAudioLoopback",
                             "setWaterMark type=2 image=mark.png srcType=0 size=0x0 x=0 y=0 ratio=0.25"})
        EXPECT_EQ(control::journalLines(call).size(), 1u) << call;
}

} // namespace
