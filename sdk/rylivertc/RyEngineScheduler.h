#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace RYL {

// Runs delayed tasks of one engine, in order of their due time, on one
// named thread that the scheduler owns. Tasks run outside its lock;
// destroying the scheduler drops what is still pending and joins the
// thread after a task under way.
class RyEngineScheduler
{
public:
    explicit RyEngineScheduler(std::string threadName);
    ~RyEngineScheduler();
    RyEngineScheduler(const RyEngineScheduler &) = delete;
    RyEngineScheduler &operator=(const RyEngineScheduler &) = delete;

    // Drops what is still pending and ends the thread after a task under
    // way; later tasks are dropped. The destructor stops too.
    void stop();
    void after(int delayMs, std::function<void()> task);
    size_t pending() const;

private:
    void run();

    using Clock = std::chrono::steady_clock;
    const std::string m_name;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace RYL
