/*
 * Drives an X server's pointer through XTest on one xcb connection, held from constructor to
 * destructor. A click starts with a move, since its button events carry no position of their own.
 * Moves and clicks both end in a round trip, whose answer decides the result.
 */
#include "XPointer.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace testsupport {

XPointer::XPointer(const std::string &display)
{
    m_connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_test_get_version_reply_t *version = xcb_test_get_version_reply(
        m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr);
    m_ok = version != nullptr;
    std::free(version);
}

XPointer::~XPointer()
{
    // xcb_connect returns a connection object even when it fails, so a failed one is released here
    // too.
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XPointer::click(int x, int y)
{
    if (!move(x, y))
        return false;
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    return taken();
}

bool XPointer::move(int x, int y)
{
    if (!m_ok)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (!screen)
        return false;
    // Detail 0 makes the position absolute, measured from the first screen's root. The protocol
    // carries 16-bit coordinates, so x and y must lie within -32768 to 32767.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, int16_t(x), int16_t(y), 0);
    return taken();
}

bool XPointer::taken()
{
    // A round trip: the server has handled the events before the answer.
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                                                   nullptr);
    const bool answered = focus != nullptr;
    std::free(focus);
    return answered && !xcb_connection_has_error(m_connection);
}

} // namespace testsupport
