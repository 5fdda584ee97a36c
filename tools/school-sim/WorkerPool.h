#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace schoolsim {

// The server's workers, started as connections come rather than all at
// start: each queued job (one connection) goes to an idle worker or, while
// there are fewer than the bound, to a new one; a worker idle for
// idleLimit ends. Most servers of a test run see a few connections at a
// time, and a thread that is never started costs nothing at start or exit.
// shutdown() runs the jobs still queued and joins every worker; a job
// queued after it is dropped.
class WorkerPool : public httplib::TaskQueue
{
public:
    WorkerPool(std::size_t maxWorkers, std::chrono::milliseconds idleLimit);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    // The workers started and not yet ended.
    std::size_t workers() const;

private:
    using Workers = std::list<std::thread>;
    void work(Workers::iterator self);
    // The workers that ended idle, taken off the list for the caller to
    // join; the caller holds m_mutex.
    std::vector<std::thread> takeEnded();

    const std::size_t m_maxWorkers;
    const std::chrono::milliseconds m_idleLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    Workers m_workers;                      // every started worker not yet joined
    std::vector<Workers::iterator> m_ended; // those that ended idle, to be joined
    std::size_t m_idle = 0;                 // workers waiting for a job
    bool m_shutdown = false;
};

} // namespace schoolsim
