/*
 * Runs a tick on its own thread until a tick returns false or the running flag is cleared.
 * Starting and joining from outside are serialized by m_ownerLock, while m_lock guards the flags
 * the loop waits on.
 */
#include "rymanager/RyPlaybackTimeline.h"

#include <utility>

namespace RYL {

RyPlaybackTimeline::RyPlaybackTimeline(std::function<bool()> tick, std::chrono::milliseconds period)
    : m_tick(std::move(tick))
    , m_period(period)
{
}

RyPlaybackTimeline::~RyPlaybackTimeline()
{
    stopAndJoin();
    // Only when destroyed from its own thread, which then ends by itself.
    if (m_thread.joinable())
        m_thread.detach();
}

void RyPlaybackTimeline::start()
{
    if (onTimelineThread()) {
        // A joiner waiting for this thread wins; a start it makes brings up
        // a new thread.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_joining)
            m_running = true;
        return;
    }
    std::lock_guard<std::mutex> owner(m_ownerLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_running)
            return;
        // Keeps a tick that calls start from setting the running flag again, which would leave the
        // join below waiting for a thread that goes on.
        m_joining = true;
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_lock);
    m_joining = false;
    m_running = true;
    m_thread = std::thread([this] { loop(); });
}

void RyPlaybackTimeline::halt()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_running = false;
    m_wake.notify_all();
}

void RyPlaybackTimeline::stopAndJoin()
{
    if (onTimelineThread()) {
        halt();
        return;
    }
    std::lock_guard<std::mutex> owner(m_ownerLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = false;
        m_joining = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_lock);
    m_joining = false;
}

void RyPlaybackTimeline::loop()
{
    m_threadId = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_lock);
    while (m_running) {
        // The first tick comes one period after the start; halt cuts the wait short.
        m_wake.wait_for(lock, m_period, [this] { return !m_running; });
        if (!m_running)
            break;
        // The tick may call start or halt, which take this non-recursive lock.
        lock.unlock();
        const bool goOn = m_tick();
        lock.lock();
        if (!goOn)
            m_running = false;
    }
    m_threadId = std::thread::id();
}

} // namespace RYL
