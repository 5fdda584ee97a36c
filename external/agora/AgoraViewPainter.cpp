/*
 * Turns the luma bytes of a frame into grey 32-bit pixels and draws them into a window through one
 * lazily made, reused connection.
 */
#include "agora/AgoraViewPainter.h"

#include "platform/KWOWindowSystem.h"

namespace agorasim {

AgoraViewPainter::AgoraViewPainter() = default;

// Defined here because destroying the unique_ptr needs the full KWOWindowSystem type.
AgoraViewPainter::~AgoraViewPainter() = default;

bool AgoraViewPainter::paint(HWND window, const rtcsim::VideoFrame &frame)
{
    if (!window || !frame.data || frame.width == 0 || frame.height == 0
        || frame.length < static_cast<uint64_t>(frame.width) * frame.height)
        return false;
    if (!m_windows)
        m_windows = std::make_unique<KWOWindowSystem>();
    if (!m_windows->ok())
        return false;
    const size_t count = static_cast<size_t>(frame.width) * frame.height;
    m_pixels.resize(count);
    // Copies the byte into three channels: 0x80 becomes 0x00808080.
    for (size_t i = 0; i < count; ++i)
        m_pixels[i] = static_cast<uint32_t>(frame.data[i]) * 0x010101u;
    return m_windows->draw(window, m_pixels.data(), frame.width, frame.height);
}

} // namespace agorasim
