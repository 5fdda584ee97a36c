/*
 * Keeps the room's events under one lock, so that one thread can add them while a test waits for
 * them or looks back.
 */
#include "RoomEvents.h"

#include <chrono>

void RoomEvents::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
}

void RoomEvents::add(const rtcsim::Event &event)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
    }
    m_wake.notify_all();
}

bool RoomEvents::waitFor(rtcsim::EventKind kind, const std::string &user, int a, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The list is searched before the first wait and after each wake, so an event that came before
    // the call counts too; a match is not removed and can satisfy later calls.
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const rtcsim::Event &e : m_events)
            if (e.kind == kind && e.user == user && e.a == a)
                return true;
        return false;
    });
}

bool RoomEvents::has(rtcsim::EventKind kind, const std::string &user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const rtcsim::Event &e : m_events)
        if (e.kind == kind && e.user == user)
            return true;
    return false;
}
