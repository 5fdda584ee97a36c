#pragma once

#include "rtcsim/RtcSimTypes.h"

#include "wintypes/WinTypes.h"

#include <memory>
#include <vector>

class KWOWindowSystem;

namespace agorasim {

// Draws I420 frames into windows: the luma plane as grey, scaled to the
// window. Its connection to the window system is opened on the first frame;
// one thread at a time.
class AgoraViewPainter
{
public:
    AgoraViewPainter();
    ~AgoraViewPainter();
    AgoraViewPainter(const AgoraViewPainter &) = delete;
    AgoraViewPainter &operator=(const AgoraViewPainter &) = delete;

    // False when the window could not be drawn into.
    bool paint(HWND window, const rtcsim::VideoFrame &frame);

private:
    std::unique_ptr<KWOWindowSystem> m_windows;
    std::vector<uint32_t> m_pixels;
};

} // namespace agorasim
