/*
 * Keeps tasks in first-in, first-out order under one mutex; no call waits for a task to arrive, so
 * a consumer that wants to sleep needs its own condition variable.
 */
#include "rycommon/private/TaskQueue.h"

namespace RYL {

void TaskQueue::push(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

bool TaskQueue::tryPop(std::function<void()> &task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tasks.empty())
        return false;
    task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return true;
}

size_t TaskQueue::size()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

void TaskQueue::clear()
{
    // Swapped out so that the tasks are destroyed after the lock is released; a captured object's
    // destructor may then use the queue.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_tasks);
    }
}

void TaskQueue::sync()
{
    // Returns once whoever holds the lock has left it.
    std::lock_guard<std::mutex> lock(m_mutex);
}

} // namespace RYL
