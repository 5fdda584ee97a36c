#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace rtcsim {

// One sink of an endpoint, called from one delivery thread. Replacing the
// sink, or a barrier, waits until a call under way has returned, unless it
// comes from inside that call.
template <typename Fn>
class Gate
{
public:
    void set(Fn fn)
    {
        auto next = fn ? std::make_shared<Fn>(std::move(fn)) : nullptr;
        std::unique_lock<std::mutex> lock(m_lock);
        m_fn = std::move(next);
        waitIdle(lock);
    }

    void barrier()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        waitIdle(lock);
    }

    bool has() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_fn != nullptr;
    }

    // True when a sink was there and was called.
    template <typename... Args>
    bool call(Args &&...args)
    {
        std::shared_ptr<Fn> fn;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_fn)
                return false;
            fn = m_fn;
            m_busy = true;
            m_busyThread = std::this_thread::get_id();
        }
        (*fn)(std::forward<Args>(args)...);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_busy = false;
        }
        m_idle.notify_all();
        return true;
    }

private:
    void waitIdle(std::unique_lock<std::mutex> &lock)
    {
        if (m_busy && m_busyThread == std::this_thread::get_id())
            return;
        m_idle.wait(lock, [this] { return !m_busy; });
    }

    mutable std::mutex m_lock;
    std::condition_variable m_idle;
    std::shared_ptr<Fn> m_fn;
    bool m_busy = false;
    std::thread::id m_busyThread;
};

} // namespace rtcsim
