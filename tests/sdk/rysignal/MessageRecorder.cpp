/*
 * Keeps arriving messages in order and lets a test wait for a payload or a number of them.
 * onMessage appends under the mutex and then wakes the waiters, which test their condition again
 * under the same mutex.
 */
#include "MessageRecorder.h"

#include "../rycommon/WaitFor.h"

#include <algorithm>
#include <chrono>

namespace rysignaltest {

void MessageRecorder::onMessage(const char *topic, const char *payload)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Null pointers become empty strings, and the text is copied because the record outlives
        // the call.
        m_messages.emplace_back(topic ? topic : "", payload ? payload : "");
    }
    m_changed.notify_all();
}

std::vector<MessageRecorder::Message> MessageRecorder::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

size_t MessageRecorder::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

bool MessageRecorder::waitForPayload(const std::string &payload, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping, so a message that arrived earlier ends the wait at
    // once.
    return m_changed.wait_for(lock, rycommontest::waitLimit(timeoutMs), [&]() {
        return std::any_of(m_messages.begin(), m_messages.end(), [&](const Message &m) { return m.second == payload; });
    });
}

bool MessageRecorder::waitForCount(size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, rycommontest::waitLimit(timeoutMs), [&]() { return m_messages.size() >= n; });
}

} // namespace rysignaltest
