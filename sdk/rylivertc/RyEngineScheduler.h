#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace RYL {

// Runs delayed tasks of one engine, in order of their due time, on one
// named thread that the scheduler owns. Tasks run outside its lock;
// destroying the scheduler drops what is still pending and joins the
// thread after a task under way. Destroyed from one of its own tasks, it
// lets that task return first: the thread then ends by itself, holding
// only the state it shares with the scheduler.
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
    // Drops what is still pending and waits for a task under way (unless
    // called from a task); later tasks run as before.
    void dropPending();
    void after(int delayMs, std::function<void()> task);
    size_t pending() const;

private:
    using Clock = std::chrono::steady_clock;
    // What the thread uses: kept alive by the thread as long as it runs.
    struct State
    {
        std::mutex lock;
        std::condition_variable wake;
        std::multimap<Clock::time_point, std::function<void()>> tasks;
        bool stopping = false;
        // A task runs (without the lock).
        bool running = false;
    };
    static void run(const std::shared_ptr<State> &state, const std::string &name);

    const std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace RYL
