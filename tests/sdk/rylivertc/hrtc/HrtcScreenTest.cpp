// HRTC screen sharing: sources, the shared region of a window (from a real
// X window on an X server of the test's own), the sub stream the peer gets.

#include "HrtcTestSupport.h"

#include "XvfbServer.h"

#include "rtcsim/RtcSimControl.h"

#include "../../rycommon/WaitFor.h"

#include <X11/Xlib.h>

namespace hrtctest {
namespace {

using rycommontest::waitFor;

// A mapped top-level window of the given size on the current display.
class XWindow
{
public:
    XWindow(int width, int height)
    {
        // Connects to the display named in the environment, so the test's display must be set
        // before a window is built. On failure the window id stays 0 and handle() is null, which
        // the test checks.
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 40, 30, width, height, 0, 0, 0);
        XMapWindow(m_display, m_window);
        // Waits until the server has handled the requests, so the window exists for other
        // connections, such as the one that reads its size.
        XSync(m_display, False);
    }
    ~XWindow()
    {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    HWND handle() const { return reinterpret_cast<HWND>(m_window); }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
};

TEST_F(HrtcEngineTest, WindowRegionsAreCutToTheWindowAndRoundedDown)
{
    // Server, display setting and window are made in this order and destroyed in reverse, so the
    // window closes its connection while the server still runs.
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.ok());
    testsupport::ScopedDisplay display(xvfb.display());
    XWindow window(1000, 700);
    ASSERT_NE(window.handle(), nullptr);
    ASSERT_EQ(initEngine(), 0);
    RYL::RyScreenCaptureSourceInfo source;
    source.type = 0;
    source.sourceId = window.handle();
    source.sourceName = "lesson";
    const std::string id = std::to_string(reinterpret_cast<uintptr_t>(window.handle()));
    // The window is 1000x700. In the first row the right edge, 1010, lies outside, so the whole
    // window is shared, its width going down from 1000 to 992 = 62 * 16. In the second the size is
    // 400x302: 400 is already a multiple of 16, and 302 drops to 300, a multiple of 4, which moves
    // the bottom edge from 322 to 320. A left edge of -1 also gives the whole window.
    struct Case
    {
        RECT rect;
        const char *region;
    } cases[] = {
        {{10, 20, 1010, 500}, "0,0,992,700"},
        {{10, 20, 410, 322}, "10,20,410,320"},
        {{-1, 0, 100, 100}, "0,0,992,700"},
        {{10, -20, 410, 322}, "10,-20,410,320"},
    };
    for (const Case &c : cases) {
        rtcsim::control::clearJournal();
        engine->selectScreenCaptureTarget(source, c.rect, RYL::RyScreenCaptureProperty{1, 0});
        EXPECT_EQ(calls("selectScreenShareTarget"),
                  std::vector<std::string>{"hrtc selectScreenShareTarget " + id + " 1 0 " + c.region});
    }
    // For a source of type 1 the rectangle is not used: the region sent is all zeros.
    source.type = 1;
    rtcsim::control::clearJournal();
    engine->selectScreenCaptureTarget(source, RECT{10, 20, 410, 322}, RYL::RyScreenCaptureProperty{0, 0});
    EXPECT_EQ(calls("selectScreenShareTarget"),
              std::vector<std::string>{"hrtc selectScreenShareTarget " + id + " 0 1 0,0,0,0"});
}

TEST_F(HrtcEngineTest, SharingStartsWhenConfirmedAndThePeerGetsTheSubStream)
{
    ASSERT_TRUE(joinRoom());
    Peer peer("r1", "t1");
    engine->publish();
    auto *list = engine->getScreenCaptureSources(SIZE{}, SIZE{});
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->getCount(), 0);
    // An index one past the end is answered with a source of type -1.
    EXPECT_EQ(list->getSourceInfo(list->getCount()).type, -1);
    RYL::RyScreenCaptureSourceInfo screen;
    for (int i = 0; i < list->getCount(); ++i)
        if (list->getSourceInfo(i).type == 1)
            screen = list->getSourceInfo(i);
    ASSERT_EQ(screen.type, 1);
    RYL::RyLiveVideoEncoderConfig share;
    share.width = 1920, share.height = 1080, share.frameRate = 10;
    engine->setSubVideoEncoderParam(share);
    // The flag follows the size: 0 for 1920x1080 and 1 for 1280x720.
    EXPECT_EQ(calls("setScreenShareFlag").back(), "hrtc setScreenShareFlag 0");
    share.width = 1280, share.height = 720;
    engine->setSubVideoEncoderParam(share);
    EXPECT_EQ(calls("setScreenShareFlag").back(), "hrtc setScreenShareFlag 1");
    engine->selectScreenCaptureTarget(screen, RECT{}, RYL::RyScreenCaptureProperty{});
    engine->startScreenCapture(nullptr);
    EXPECT_TRUE(peer.waitEvent(rtcsim::EventKind::SubStreamAvailable, "s-1", 1));
    // Unpublishing ends the share first and waits for it.
    engine->unpublish();
    EXPECT_TRUE(peer.waitEvent(rtcsim::EventKind::SubStreamAvailable, "s-1", 0));
    EXPECT_TRUE(events.has("onRoleChanged 1 2"));
    list->release();
    EXPECT_EQ(list->getCount(), 0);
    getRyCommonLogInstance()->release();
    const std::string text = log();
    const auto started = text.find("[EV=onscreenCaptureStarted]");
    ASSERT_NE(started, std::string::npos);
    // The SDK's start event is logged before startScreenCapture logs its end, which shows that the
    // call waits for the confirmation.
    EXPECT_LT(started, text.find("[EV=startScreenCapture][channelId=r1][stage=end]"));
}

TEST_F(HrtcEngineTest, RemoteSharesReachTheCallbackAsSubStreamFrames)
{
    ASSERT_TRUE(joinRoom());
    rtcsim::control::join("1400", "r1", "t1");
    // The same callback registration serves camera and shared frames; the stream type tells them
    // apart.
    engine->setRemoteVideoRenderCallback("t1", 1, 1, &frames);
    engine->startRemoteSubStreamView("t1");
    rtcsim::control::share("1400", "r1", "t1", true, 1280, 720, 30);
    ASSERT_TRUE(events.waitFor("onRemoteVideoStateChanged 1 t1 4"));
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 2; }, 5000));
    // Type 2 marks a share. The size alone could not: camera frames of 1280x720 are reported as
    // type 0.
    EXPECT_EQ(frames.frames()[0].streamType, 2);
    EXPECT_TRUE(events.waitFor("onFirstRemoteVideoFrame 1 t1 2 2 1280 720"));
    rtcsim::control::share("1400", "r1", "t1", false);
    EXPECT_TRUE(events.waitFor("onRemoteVideoStateChanged 0 t1 5"));
}

} // namespace
} // namespace hrtctest
