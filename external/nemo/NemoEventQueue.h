#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nemosim {

// The SDK's notice thread: tasks run in order, one at a time. stop() drops
// the tasks not yet begun and joins the thread, unless called on it (the
// thread then ends after its current task and is joined by the next start or
// by the destructor).
class NemoEventQueue
{
public:
    NemoEventQueue() = default;
    ~NemoEventQueue();
    NemoEventQueue(const NemoEventQueue &) = delete;
    NemoEventQueue &operator=(const NemoEventQueue &) = delete;

    void start(const std::string &name);
    void stop();
    void post(std::function<void()> task);
    // While held, tasks wait in order; letting go runs them. stop() lets go.
    void hold(bool held);
    bool onQueueThread() const;

private:
    void run(const std::string &name, unsigned generation);
    void joinRetired();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = false;
    bool m_held = false;
    unsigned m_generation = 0; // a thread runs while it matches
    std::thread m_thread;
    std::vector<std::thread> m_retired; // threads told to stop from inside themselves
};

} // namespace nemosim
