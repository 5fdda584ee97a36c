#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The desktop's windows as the Windows API gave them to the RTC layers:
// top-level windows with their parent, visibility and title, and a way to
// draw a picture into a window. One connection to the X server of $DISPLAY
// per object; a window handle is the X window id held in a pointer. Errors
// of the X server (a window that went away) are answers here, never fatal.
// An object is used by one thread at a time.
class KWOWindowSystem
{
public:
    KWOWindowSystem();
    ~KWOWindowSystem();
    KWOWindowSystem(const KWOWindowSystem &) = delete;
    KWOWindowSystem &operator=(const KWOWindowSystem &) = delete;

    // False when no X server could be reached; every call then answers
    // "nothing".
    bool ok() const;

    // The windows directly below the root of the first screen, bottom first.
    std::vector<void *> topLevelWindows();
    // Null for a top-level window (whose parent is the root) or one that
    // does not exist.
    void *parent(void *window);
    // True when the window is mapped and all its ancestors are.
    bool isVisible(void *window);
    // The window's rectangle on the screen (left, top, right, bottom);
    // false when the window does not exist.
    bool rect(void *window, int *left, int *top, int *right, int *bottom);
    // The title as 8-bit text, cut to size - 1 bytes and terminated; the
    // number of bytes copied.
    int text(void *window, char *buffer, int size);

    // Draws width x height pixels (0x00RRGGBB, row by row) scaled to the
    // window's size; false when the window does not exist.
    bool draw(void *window, const uint32_t *pixels, uint32_t width, uint32_t height);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
