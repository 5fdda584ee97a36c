/*
 * Draws the current camera's picture into a window through a private endpoint. start sets the
 * window, installs a video sink and starts the camera; each own frame then goes through paint,
 * which converts it to RGB and hands it to the window system. stop undoes this, and both start and
 * the destructor rely on it.
 */
#include "trtc/TRTCCameraTest.h"

#include "platform/KWOWindowSystem.h"

#include <algorithm>

namespace trtcsim {

namespace {

uint32_t clampByte(int value)
{
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
}

// One I420 frame as 0x00RRGGBB pixels (BT.601, limited range).
void toRgb(const rtcsim::VideoFrame &frame, std::vector<uint32_t> &out)
{
    const uint32_t w = frame.width, h = frame.height;
    const uint8_t *y = frame.data;
    const uint8_t *u = y + static_cast<size_t>(w) * h;
    const uint8_t *v = u + static_cast<size_t>(w / 2) * (h / 2);
    out.resize(static_cast<size_t>(w) * h);
    for (uint32_t row = 0; row < h; ++row) {
        for (uint32_t col = 0; col < w; ++col) {
            // Fixed-point factors scaled by 256, with 128 added for rounding: with neutral chroma,
            // luma 16 gives 0 and luma 235 gives 255.
            const int c = 298 * (y[row * w + col] - 16);
            // Four pixels share one chroma sample: in a frame 4 wide, row 3 and column 2 use
            // sample 1 * 2 + 1 = 3.
            const size_t chroma = static_cast<size_t>(row / 2) * (w / 2) + col / 2;
            const int d = u[chroma] - 128;
            const int e = v[chroma] - 128;
            const uint32_t r = clampByte((c + 409 * e + 128) >> 8);
            const uint32_t g = clampByte((c - 100 * d - 208 * e + 128) >> 8);
            const uint32_t b = clampByte((c + 516 * d + 128) >> 8);
            out[static_cast<size_t>(row) * w + col] = (r << 16) | (g << 8) | b;
        }
    }
}

} // namespace

TRTCCameraTest::TRTCCameraTest(std::string name)
    : m_name(std::move(name))
{
}

TRTCCameraTest::~TRTCCameraTest()
{
    stop();
}

void TRTCCameraTest::start(HWND window)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_window = window;
    }
    if (!m_endpoint)
        m_endpoint = std::make_unique<rtcsim::Endpoint>(m_name);
    m_endpoint->setVideoSink([this](const std::string &user, rtcsim::VideoFrame &frame) {
        // An empty user marks the endpoint's own camera.
        if (user.empty())
            paint(frame);
    });
    m_endpoint->startCamera();
}

void TRTCCameraTest::stop()
{
    if (!m_endpoint)
        return;
    m_endpoint->stopCamera();
    // A barrier: no frame is drawn once this returns.
    m_endpoint->setVideoSink(nullptr);
    // Taken only after the sink is gone: paint needs this lock too, so holding it while waiting
    // for a frame could hang.
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = nullptr;
}

void TRTCCameraTest::paint(const rtcsim::VideoFrame &frame)
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        window = m_window;
    }
    // Luma plus two quarter-size planes, counted in 64 bits: 640 x 480 needs 460800 bytes.
    const uint64_t needed = static_cast<uint64_t>(frame.width) * frame.height * 3 / 2;
    if (!window || !frame.data || frame.width < 2 || frame.height < 2 || frame.length < needed)
        return;
    if (!m_windows)
        m_windows = std::make_unique<KWOWindowSystem>();
    if (!m_windows->ok())
        return;
    toRgb(frame, m_pixels);
    m_windows->draw(window, m_pixels.data(), frame.width, frame.height);
}

} // namespace trtcsim
