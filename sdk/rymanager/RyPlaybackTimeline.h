#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace RYL {

// The timeline thread of the playback timer: while running, calls the tick
// once per period; a tick that returns false ends it. At most one thread
// exists; the object owns it and joins it (a thread that has ended is
// joined by the next start, by stopAndJoin or by the destructor).
class RyPlaybackTimeline
{
public:
    explicit RyPlaybackTimeline(std::function<bool()> tick,
                                std::chrono::milliseconds period = std::chrono::milliseconds(100));
    ~RyPlaybackTimeline();
    RyPlaybackTimeline(const RyPlaybackTimeline &) = delete;
    RyPlaybackTimeline &operator=(const RyPlaybackTimeline &) = delete;

    // Starts the thread unless it runs. From the thread itself (a tick's
    // handler), keeps it running.
    void start();
    // Clears the running flag and wakes the thread, which ends without a
    // further tick; does not wait for it.
    void halt();
    // halt, then waits for the thread to end. From the thread itself only
    // halts.
    void stopAndJoin();
    bool running() const { return m_running; }
    bool onTimelineThread() const { return m_threadId.load() == std::this_thread::get_id(); }

private:
    void loop();

    const std::function<bool()> m_tick;
    const std::chrono::milliseconds m_period;
    std::mutex m_ownerLock; // start and join, one at a time
    std::mutex m_lock;      // the flags below, with m_wake
    std::condition_variable m_wake;
    std::atomic<bool> m_running{false};
    bool m_joining = false;
    std::atomic<std::thread::id> m_threadId{};
    std::thread m_thread;
};

} // namespace RYL
