#include "RyEngineScheduler.h"

#include <pthread.h>

namespace RYL {

RyEngineScheduler::RyEngineScheduler(std::string threadName)
    : m_name(std::move(threadName))
{
    m_thread = std::thread([this] { run(); });
}

RyEngineScheduler::~RyEngineScheduler()
{
    stop();
}

void RyEngineScheduler::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void RyEngineScheduler::after(int delayMs, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping)
            return;
        m_tasks.emplace(Clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs), std::move(task));
    }
    m_wake.notify_all();
}

size_t RyEngineScheduler::pending() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tasks.size();
}

void RyEngineScheduler::run()
{
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopping) {
        if (m_tasks.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto first = m_tasks.begin();
        // A copy: the wait reads its deadline again after waking, when the
        // task (and its key) may be gone.
        const Clock::time_point due = first->first;
        if (due > Clock::now()) {
            m_wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(first->second);
        m_tasks.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace RYL
