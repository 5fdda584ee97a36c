#pragma once

#include <string>

struct xcb_connection_t;

namespace testsupport {

// The pointer of an X server, driven through its XTest extension: a click
// goes through the window system as a student's click does, to whatever
// window and widget lie under the point on the screen.
class XPointer
{
public:
    // Connects to the X server of display (":<number>"; empty: $DISPLAY).
    explicit XPointer(const std::string &display = std::string());
    ~XPointer();
    XPointer(const XPointer &) = delete;
    XPointer &operator=(const XPointer &) = delete;

    // False when the server could not be reached or has no XTest.
    bool ok() const { return m_ok; }
    // Moves the pointer to (x, y) of the screen and clicks the left button
    // there; true once the server has taken the events.
    bool click(int x, int y);
    // Moves the pointer to (x, y) of the screen without a click.
    bool move(int x, int y);

private:
    // True once the server has handled the events sent before.
    bool taken();

    xcb_connection_t *m_connection = nullptr;
    bool m_ok = false;
};

} // namespace testsupport
