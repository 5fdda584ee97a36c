#include "school-sim/WorkerPool.h"

#include <utility>

namespace schoolsim {

WorkerPool::WorkerPool(std::size_t maxWorkers, std::chrono::milliseconds idleLimit)
    : m_maxWorkers(maxWorkers > 0 ? maxWorkers : 1)
    , m_idleLimit(idleLimit)
{
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job)
{
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutdown)
            return;
        ended = takeEnded();
        m_jobs.push_back(std::move(job));
        // Each queued job has an idle worker of its own, or a new one while
        // the bound allows; past it, the job waits for the next free worker.
        if (m_jobs.size() > m_idle && m_workers.size() < m_maxWorkers) {
            // Started under the lock: the worker reads its own place in the
            // list only after taking the lock itself.
            const auto self = m_workers.emplace(m_workers.end());
            *self = std::thread(&WorkerPool::work, this, self);
        } else {
            m_wake.notify_one();
        }
    }
    for (std::thread &worker : ended)
        worker.join();
}

void WorkerPool::shutdown()
{
    Workers workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shutdown = true;
        m_ended.clear();
        workers.swap(m_workers);
    }
    m_wake.notify_all();
    for (std::thread &worker : workers)
        worker.join();
}

std::size_t WorkerPool::workers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workers.size() - m_ended.size();
}

void WorkerPool::work(Workers::iterator self)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        const bool woken = m_wake.wait_for(lock, m_idleLimit, [this] { return !m_jobs.empty() || m_shutdown; });
        --m_idle;
        if (m_jobs.empty()) {
            // Idle past the limit, or shut down with nothing left to run.
            if (!woken && !m_shutdown)
                m_ended.push_back(self);
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

std::vector<std::thread> WorkerPool::takeEnded()
{
    std::vector<std::thread> ended;
    for (const auto &worker : m_ended) {
        ended.push_back(std::move(*worker));
        m_workers.erase(worker);
    }
    m_ended.clear();
    return ended;
}

} // namespace schoolsim
