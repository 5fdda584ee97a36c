/*
 * Runs queued tasks on worker threads, with separate locks for the queue, the worker lists, and
 * sleeping and waking. enqueue adds a task and wakes one worker; work takes tasks until the queue
 * is empty and then sleeps. resize ends single workers through their own flags and retires them,
 * while stop sets a common flag that lets the workers empty the queue before they end, then joins
 * them.
 */
#include "rymanager/TaskPool.h"

#include "rycommon/private/Thread.h"

#include <thread>

namespace RYL {

TaskPool::TaskPool() = default;

TaskPool::~TaskPool()
{
    stop();
    // Only a pool destroyed from a task of its own former worker still holds
    // that worker here; its thread object lets it run to its end, and the
    // worker touches nothing of the pool once its stop flag is set.
    std::lock_guard<std::mutex> lock(workersLock);
    retired.clear();
}

void TaskPool::resize(int count)
{
    if (done)
        return;
    if (count < 0)
        count = 0;
    std::lock_guard<std::mutex> lock(workersLock);
    const int current = static_cast<int>(workers.size());
    if (current < count) {
        for (int index = current; index < count; ++index) {
            // The worker holds a share of its flag and can still read it after resize has dropped
            // it from the list.
            Flag flag = std::make_shared<std::atomic<bool>>(false);
            auto thread = std::make_unique<Thread>([this, index, flag] { work(index, flag); }, index);
            thread->start();
            stopFlags.push_back(flag);
            workers.push_back(std::move(thread));
        }
    } else if (current > count) {
        // Letting go from the top keeps the remaining indexes unbroken: going from 4 to 2 ends
        // workers 3 and 2.
        for (int index = current - 1; index >= count; --index) {
            stopFlags[static_cast<size_t>(index)]->store(true);
            retired.push_back(std::move(workers[static_cast<size_t>(index)]));
        }
        // The flags are set before the wake-up, so a sleeping worker sees its own when it checks
        // again.
        wakeAll();
        workers.resize(static_cast<size_t>(count));
        stopFlags.resize(static_cast<size_t>(count));
    }
}

void TaskPool::stop()
{
    // Only one caller gets through; a second stop meanwhile returns at once, without waiting for
    // the first.
    if (done.exchange(true))
        return;
    wakeAll();

    std::vector<std::unique_ptr<Thread>> threads;
    std::vector<Flag> flags;
    {
        // The lists are taken out so that the joins below run without workersLock, which a task
        // still running may need.
        std::lock_guard<std::mutex> lock(workersLock);
        threads.swap(workers);
        flags.swap(stopFlags);
    }

    // A worker cannot wait for itself: when stop runs inside one of the
    // pool's tasks, that worker is told to end once its task returns.
    const std::thread::id me = std::this_thread::get_id();
    std::unique_ptr<Thread> self;
    for (size_t i = 0; i < threads.size(); ++i) {
        if (threads[i]->id() == me) {
            flags[i]->store(true);
            self = std::move(threads[i]);
        }
    }
    // Workers end only once the queue is empty, so every task queued before
    // stop still runs.
    for (auto &thread : threads)
        if (thread && thread->joinable())
            thread->join();
    // The other workers have ended by now, so this thread runs what is left; in a pool of one that
    // is the whole queue.
    if (self) {
        Task task;
        while (take(task)) {
            task(self->index());
            task = nullptr;
        }
    }
    joinRetired();

    // Tasks pushed too late to be run are swapped out, so that they are destroyed without
    // queueLock held.
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        dropped.swap(queue);
    }
    if (self) {
        std::lock_guard<std::mutex> lock(workersLock);
        retired.push_back(std::move(self));
    }
    // Cleared last, because resize does nothing while it is set.
    done = false;
}

int TaskPool::size() const
{
    std::lock_guard<std::mutex> lock(workersLock);
    return static_cast<int>(workers.size());
}

size_t TaskPool::queued()
{
    std::lock_guard<std::mutex> lock(queueLock);
    return queue.size();
}

bool TaskPool::isWorkerThread() const
{
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(workersLock);
    for (const auto &thread : workers)
        if (thread->id() == me)
            return true;
    return false;
}

void TaskPool::enqueue(Task task)
{
    {
        std::lock_guard<std::mutex> lock(queueLock);
        queue.push_back(std::move(task));
    }
    // Taking poolLock keeps the signal from falling between a worker's check of the queue and its
    // sleep, where it would be lost.
    std::lock_guard<std::mutex> lock(poolLock);
    wake.notify_one();
}

bool TaskPool::take(Task &task)
{
    std::lock_guard<std::mutex> lock(queueLock);
    if (queue.empty())
        return false;
    task = std::move(queue.front());
    queue.pop_front();
    return true;
}

void TaskPool::work(int index, const Flag &flag)
{
    Task task;
    bool taken = take(task);
    while (true) {
        while (taken) {
            task(index);
            // Releases what the task captured before the worker sleeps or takes another.
            task = nullptr;
            if (*flag)
                return;
            taken = take(task);
        }
        std::unique_lock<std::mutex> lock(poolLock);
        // The condition takes the task itself, so waking and claiming are one step. It locks
        // queueLock while holding poolLock; enqueue never holds both.
        wake.wait(lock, [&] {
            taken = take(task);
            return taken || done || *flag;
        });
        // Nothing taken means a stop or a set flag with an empty queue; with a task in hand the
        // worker carries on.
        if (!taken)
            return;
    }
}

void TaskPool::wakeAll()
{
    std::lock_guard<std::mutex> lock(poolLock);
    wake.notify_all();
}

void TaskPool::joinRetired()
{
    const std::thread::id me = std::this_thread::get_id();
    std::vector<std::unique_ptr<Thread>> ending;
    {
        std::lock_guard<std::mutex> lock(workersLock);
        // A worker calling this from its own task cannot join itself and stays retired for a later
        // call.
        std::vector<std::unique_ptr<Thread>> kept;
        for (auto &thread : retired) {
            if (thread->id() == me)
                kept.push_back(std::move(thread));
            else
                ending.push_back(std::move(thread));
        }
        retired.swap(kept);
    }
    // Joined outside the lock, since a task on an ending worker may still call size or resize.
    for (auto &thread : ending)
        if (thread->joinable())
            thread->join();
}

} // namespace RYL
