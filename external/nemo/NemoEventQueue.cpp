/*
 * Runs posted tasks on one worker thread, with m_lock guarding all the state and m_wake telling
 * the worker of changes. start must come before post, since tasks posted while not running are
 * dropped. Each start and stop raises m_generation, and a worker leaves its loop once the number
 * it was given no longer matches.
 */
#include "nemo/NemoEventQueue.h"

#include <pthread.h>

namespace nemosim {

NemoEventQueue::~NemoEventQueue()
{
    stop();
    joinRetired();
}

void NemoEventQueue::joinRetired()
{
    std::vector<std::thread> retired;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_retired.begin(); it != m_retired.end();) {
            // A thread cannot join itself, so its own entry stays for a later call.
            if (it->get_id() == std::this_thread::get_id()) {
                ++it;
                continue;
            }
            retired.push_back(std::move(*it));
            it = m_retired.erase(it);
        }
    }
    // Joined without m_lock, because an ending worker needs that lock to see that its generation
    // has passed.
    for (std::thread &thread : retired)
        thread.join();
}

void NemoEventQueue::start(const std::string &name)
{
    joinRetired();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running)
        return;
    m_running = true;
    m_tasks.clear();
    const unsigned generation = ++m_generation;
    m_thread = std::thread([this, name, generation] { run(name, generation); });
}

void NemoEventQueue::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = false;
        m_held = false;
        ++m_generation;
        m_tasks.clear();
        if (!m_thread.joinable())
            return;
        // Called from a task: the worker is still running this very code, so it is set aside for
        // joinRetired.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_retired.push_back(std::move(m_thread));
        } else {
            thread = std::move(m_thread);
        }
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void NemoEventQueue::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_running)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void NemoEventQueue::hold(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_held = held;
    }
    m_wake.notify_all();
}

bool NemoEventQueue::onQueueThread() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto self = std::this_thread::get_id();
    if (m_thread.joinable() && m_thread.get_id() == self)
        return true;
    // A retired worker may still be finishing its last task, so it counts as well.
    for (const std::thread &thread : m_retired)
        if (thread.get_id() == self)
            return true;
    return false;
}

void NemoEventQueue::run(const std::string &name, unsigned generation)
{
    // Linux allows 15 bytes plus the terminator for a thread name and refuses longer ones.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [&] { return m_generation != generation || (!m_held && !m_tasks.empty()); });
            if (m_generation != generation)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs unlocked so that a task may itself call post, hold or stop.
        task();
    }
}

} // namespace nemosim
