#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace RYL {

// Measures how long a publish or a play took since it was started.
class RyWatchTimer
{
public:
    void start()
    {
        m_start = std::chrono::steady_clock::now().time_since_epoch().count();
        m_started = true;
    }
    // Whole milliseconds since start(); -1 when never started.
    int64_t elapsedMs() const
    {
        if (!m_started)
            return -1;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const auto start = std::chrono::steady_clock::duration(m_start.load());
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    }

private:
    std::atomic<bool> m_started{false};
    std::atomic<std::chrono::steady_clock::rep> m_start{0};
};

// What the play watch of one remote user has seen.
struct RyPlayWatch
{
    bool mainSeen = false;
    bool subSeen = false;
    RyWatchTimer timer;
};

} // namespace RYL
