#pragma once

#include <atomic>
#include <cstdint>

namespace RYL {
namespace rysignal {

// A small stopwatch over the monotonic high-resolution clock. Safe to use
// from several threads (start and read may happen on different threads).
class RyElapsedTimer
{
public:
    // Starts the stopwatch (and marks it started).
    void start();
    // Sets only the start time.
    void restart();
    // Whole milliseconds since the start time; -1 when never started.
    int64_t elapsedMs() const;

private:
    static int64_t nowNs();

    std::atomic<bool> m_started{false};
    std::atomic<int64_t> m_startNs{0};
};

} // namespace rysignal
} // namespace RYL
