/*
 * Runs delayed tasks on one thread from a map sorted by due time. after() adds a task and wakes
 * the thread, which sleeps until the earliest one is due and then runs it unlocked. The thread and
 * the scheduler share a State object, whose lock guards the tasks and both flags.
 */
#include "rylivertc/RyEngineScheduler.h"

#include <pthread.h>

namespace RYL {

RyEngineScheduler::RyEngineScheduler(std::string threadName)
    : m_state(std::make_shared<State>())
{
    // Captures the shared state and not `this`, so the thread can outlive the scheduler.
    m_thread = std::thread([state = m_state, name = std::move(threadName)] { run(state, name); });
}

RyEngineScheduler::~RyEngineScheduler()
{
    stop();
}

void RyEngineScheduler::stop()
{
    // Declared outside the locked block, so the dropped tasks and whatever they captured are
    // destroyed after the lock is released.
    std::multimap<Clock::time_point, std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        m_state->stopping = true;
        dropped.swap(m_state->tasks);
    }
    m_state->wake.notify_all();
    if (!m_thread.joinable())
        return;
    // A thread cannot join itself, so a stop from inside a task detaches it; run() then sees
    // `stopping` and returns.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void RyEngineScheduler::dropPending()
{
    std::multimap<Clock::time_point, std::function<void()>> dropped;
    std::unique_lock<std::mutex> lock(m_state->lock);
    dropped.swap(m_state->tasks);
    // Called from a task, this wait would never end, since `running` stays true until that task
    // returns.
    if (m_thread.get_id() != std::this_thread::get_id())
        m_state->wake.wait(lock, [this] { return !m_state->running; });
}

void RyEngineScheduler::after(int delayMs, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        if (m_state->stopping)
            return;
        // A negative delay counts as 0. Tasks with the same due time keep the order in which they
        // were added.
        m_state->tasks.emplace(Clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs), std::move(task));
    }
    m_state->wake.notify_all();
}

size_t RyEngineScheduler::pending() const
{
    std::lock_guard<std::mutex> lock(m_state->lock);
    return m_state->tasks.size();
}

void RyEngineScheduler::run(const std::shared_ptr<State> &state, const std::string &name)
{
    // Linux limits thread names to 15 characters and a terminator; a longer one would be refused.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(state->lock);
    while (!state->stopping) {
        if (state->tasks.empty()) {
            state->wake.wait(lock);
            continue;
        }
        auto first = state->tasks.begin();
        // A copy: the wait reads its deadline again after waking, when the
        // task (and its key) may be gone.
        const Clock::time_point due = first->first;
        if (due > Clock::now()) {
            // A new task may wake this early, so the loop looks up the first task again.
            state->wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(first->second);
        state->tasks.erase(first);
        state->running = true;
        lock.unlock();
        task();
        // The task may have destroyed the scheduler; the state lives on.
        task = nullptr;
        lock.lock();
        state->running = false;
        state->wake.notify_all();
    }
}

} // namespace RYL
