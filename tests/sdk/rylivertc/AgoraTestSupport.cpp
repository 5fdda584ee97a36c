/*
 * Builds the world that the Agora engine tests run in and takes it down again. SetUp resets the
 * simulated rooms, starts the log and makes an engine that has no engine object yet; joinRoom then
 * binds one, initialises, joins and waits for the join event. startDisplay is separate and is
 * needed before a test touches windows. TestWindows carries X window ids inside HWND values, so
 * the same handle serves the engine and the calls here.
 */
#include "AgoraTestSupport.h"

#include "rylivertc/RyAgoraContext.h"

#include "rycommon/IRyCommonLog.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace agoratest {

TestWindows::TestWindows()
{
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that must be disconnected too. The
    // null pointer then makes ok() false and keeps the destructor from closing it twice.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

TestWindows::~TestWindows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void TestWindows::sync()
{
    // The server handles a connection's requests in order, so once this reply is here the earlier
    // ones are done. The focus itself is of no interest, and the reply is freed because xcb hands
    // it to the caller.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

HWND TestWindows::create(const std::string &title, int width, int height, bool show, HWND parent)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    const xcb_window_t under = parent ? static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent)) : m_screen->root;
    const uint32_t values[] = {m_screen->black_pixel};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, under, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    if (!title.empty())
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(title.size()), title.data());
    if (show)
        xcb_map_window(m_connection, window);
    sync();
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

void TestWindows::destroy(HWND window)
{
    xcb_destroy_window(m_connection, static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(window)));
    sync();
}

std::vector<uint8_t> TestWindows::firstRow(HWND window, int width)
{
    std::vector<uint8_t> row;
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                      static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(window)), 0, 0,
                      static_cast<uint16_t>(width), 1, ~0u),
        nullptr);
    // Four bytes per pixel are expected, so a row of 640 needs 2560 bytes. A failed request or a
    // shorter picture leaves the row empty.
    if (image && xcb_get_image_data_length(image) >= width * 4) {
        const uint8_t *pixels = xcb_get_image_data(image);
        for (int x = 0; x < width; ++x)
            row.push_back(pixels[x * 4]);
    }
    std::free(image);
    return row;
}

void AgoraEngineTest::SetUp()
{
    rtcsim::control::reset();
    ASSERT_NO_FATAL_FAILURE(rtctest::startLog(logDir.path()));
    engine = std::make_unique<RYL::RyLiveEngineAgoraImpl>();
}

void AgoraEngineTest::TearDown()
{
    // Releases the engine object and its library, as the product does.
    engine->release();
    engine.reset();
    windows.reset();
    display.reset();
    xvfb.reset();
    rtcsim::control::reset();
    getRyCommonLogInstance()->release();
}

void AgoraEngineTest::bindEngineLayer()
{
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so its one entry point is
    // looked up by name.
    void *module = dlopen(AGORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Create = agora::rtc::IRtcEngine *(*)();
    auto create = reinterpret_cast<Create>(dlsym(module, "createAgoraRtcEngine"));
    ASSERT_NE(create, nullptr);
    // The context takes the library handle along with the engine object, so that the engine's
    // release can let go of both.
    RYL::RyAgoraContext::getInstance().bind(create(), module);
}

int AgoraEngineTest::initEngine()
{
    RYL::RyLiveInitContext init;
    init.appId = "agora-app";
    init.eventHandler = &events;
    return engine->init(init);
}

RYL::RyLiveJoinContext AgoraEngineTest::joinContext(const std::string &room) const
{
    RYL::RyLiveJoinContext join;
    join.userId = "55155";
    join.roomId = room;
    join.token = "channel-token";
    join.captureChannel.appId = "agora-app";
    join.captureChannel.uid = "55055";
    join.captureChannel.channelId = room;
    join.captureChannel.token = "share-token";
    return join;
}

bool AgoraEngineTest::joinRoom(const std::string &room)
{
    bindEngineLayer();
    if (initEngine() != 0)
        return false;
    // init alone does not cover screen sharing, which reports to the handler registered here.
    engine->registerEventHandle(&events);
    engine->join(joinContext(room));
    return events.waitFor("onJoin 0");
}

void AgoraEngineTest::startDisplay()
{
    // The order matters: the server must run before $DISPLAY can point at it, and TestWindows
    // connects to whatever $DISPLAY names.
    xvfb = std::make_unique<testsupport::XvfbServer>();
    ASSERT_TRUE(xvfb->ok()) << "Xvfb did not start";
    display = std::make_unique<testsupport::ScopedDisplay>(xvfb->display());
    windows = std::make_unique<TestWindows>();
    ASSERT_TRUE(windows->ok());
}

} // namespace agoratest
