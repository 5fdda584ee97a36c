#pragma once

// Shared pieces of the Agora engine tests: a fresh engine over a reset
// simulated world with the SDK log in the test's folder, the engine layer
// bound into the context on request, and windows of an X server in memory.

#include "EngineTestSupport.h"

#include "rylivertc/RyLiveEngineAgoraImpl.h"

#include "XvfbServer.h"

#include <xcb/xcb.h>

#include <memory>
#include <string>

namespace agoratest {

// Windows on the X server of $DISPLAY, made and read back by the test.
class TestWindows
{
public:
    TestWindows();
    ~TestWindows();
    bool ok() const { return m_connection && m_screen; }
    // A window of that size with that title (none for ""), shown unless
    // told; below `parent` when one is given. Every request is done when
    // it returns.
    HWND create(const std::string &title, int width, int height, bool show = true, HWND parent = nullptr);
    void destroy(HWND window);
    // The first row of the window's picture as grey levels (the blue byte).
    std::vector<uint8_t> firstRow(HWND window, int width);

private:
    void sync();
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};

class AgoraEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Binds the engine layer, loaded as a host would load it.
    void bindEngineLayer();
    // init with app id "agora-app" and the recorder as handler; the result.
    int initEngine();
    // Student 55155 in room 880001; shares as 55055.
    RYL::RyLiveJoinContext joinContext(const std::string &room = "880001") const;
    // Bound, initialised and joined; true once onJoin(0) came.
    bool joinRoom(const std::string &room = "880001");
    // Starts an X server in memory and points $DISPLAY at it.
    void startDisplay();

    std::string log() const { return rtctest::logText(logDir.path()); }
    std::vector<std::string> lines(const std::vector<std::string> &parts) const
    {
        return rtctest::logLines(logDir.path(), parts);
    }

    testsupport::TempDir logDir;
    rtctest::EventRecorder events;
    std::unique_ptr<RYL::RyLiveEngineAgoraImpl> engine;
    std::unique_ptr<testsupport::XvfbServer> xvfb;
    std::unique_ptr<testsupport::ScopedDisplay> display;
    std::unique_ptr<TestWindows> windows;
};

} // namespace agoratest
