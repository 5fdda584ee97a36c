/*
 * Stores signal callbacks as events and lets a test wait for them. The three handlers all go
 * through add, which appends under the mutex and then wakes the waiters. Readers take the same
 * mutex and get copies or counts, so they may run while callbacks arrive.
 */
#include "EventRecorder.h"

#include "../rycommon/WaitFor.h"

namespace rysignaltest {

void EventRecorder::add(Event event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    m_changed.notify_all();
}

void EventRecorder::onConnectStateChanged(int32_t state)
{
    add({Event::State, state, std::string()});
}

void EventRecorder::onWarning(int32_t code, const char *message)
{
    // A null message is stored as empty text, since a std::string cannot be built from null.
    add({Event::Warning, code, message ? message : ""});
}

void EventRecorder::onError(int32_t code, const char *message)
{
    add({Event::Error, code, message ? message : ""});
}

std::vector<EventRecorder::Event> EventRecorder::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

int EventRecorder::count(Event::Kind kind, int code) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const Event &e : m_events)
        n += (e.kind == kind && e.code == code) ? 1 : 0;
    return n;
}

size_t EventRecorder::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

bool EventRecorder::waitFor(Event::Kind kind, int code, int atLeast, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts here instead of calling count, which would lock the mutex this thread already holds.
    return m_changed.wait_for(lock, rycommontest::waitLimit(timeoutMs), [&]() {
        int n = 0;
        for (const Event &e : m_events)
            n += (e.kind == kind && e.code == code) ? 1 : 0;
        return n >= atLeast;
    });
}

} // namespace rysignaltest
