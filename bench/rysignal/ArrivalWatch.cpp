/*
 * Hands arrivals from a message callback's thread to a benchmark thread: arrived updates the last
 * payload and the count under the mutex, then wakes the waiters, which recheck their own
 * condition.
 */
#include "ArrivalWatch.h"

#include <chrono>

void ArrivalWatch::onMessage(const char *, const char *payload)
{
    arrived(payload ? payload : "");
}

void ArrivalWatch::arrived(const std::string &payload)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = payload;
        ++m_count;
    }
    m_changed.notify_all();
}

bool ArrivalWatch::waitFor(const std::string &payload, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Only the newest payload is compared, so callers keep one message in flight.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_last == payload; });
}

bool ArrivalWatch::waitForCount(long count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_count >= count; });
}

long ArrivalWatch::count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}
