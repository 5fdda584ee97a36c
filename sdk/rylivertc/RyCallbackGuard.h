#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace RYL {

// Marks the threads that are inside a caller's callback, so that whoever
// removes a callback can wait until no call of it is under way; a thread
// that removes from inside its own call does not wait for itself.
class RyCallbackGuard
{
public:
    std::mutex &mutex() { return m_lock; }
    // Both with the mutex held.
    void enter() { m_busy.insert(std::this_thread::get_id()); }
    void waitIdle(std::unique_lock<std::mutex> &lock)
    {
        const auto self = std::this_thread::get_id();
        m_idle.wait(lock, [&] {
            for (const auto &id : m_busy)
                if (id != self)
                    return false;
            return true;
        });
    }
    // Without the mutex.
    void leave()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_busy.erase(m_busy.find(std::this_thread::get_id()));
        }
        m_idle.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::multiset<std::thread::id> m_busy;
};

} // namespace RYL
