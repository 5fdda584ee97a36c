#pragma once

#include "rtcsim/RtcSimEndpoint.h"

#include "wintypes/WinTypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KWOWindowSystem;

namespace trtcsim {

// The camera device test: the current camera's picture, captured by an
// endpoint of its own that never enters a room, drawn in colour into the
// test's window until stopped. stop (and the destructor) waits for a frame
// being drawn.
class TRTCCameraTest
{
public:
    explicit TRTCCameraTest(std::string name);
    ~TRTCCameraTest();
    TRTCCameraTest(const TRTCCameraTest &) = delete;
    TRTCCameraTest &operator=(const TRTCCameraTest &) = delete;

    // Replaces a test under way.
    void start(HWND window);
    void stop();

private:
    void paint(const rtcsim::VideoFrame &frame);

    const std::string m_name;
    std::unique_ptr<rtcsim::Endpoint> m_endpoint;
    std::mutex m_lock; // the window
    HWND m_window = nullptr;
    // Used on the endpoint's media thread only.
    std::unique_ptr<KWOWindowSystem> m_windows;
    std::vector<uint32_t> m_pixels;
};

} // namespace trtcsim
