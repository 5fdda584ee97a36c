/*
 * Runs pushed tasks on a set of worker threads fixed by the first start. push queues a task and
 * wakes one worker; workers drain the queue and then sleep on m_condition. stop closes the pool to
 * new tasks, raises the end flags, wakes all workers and joins them after the accepted tasks have
 * run. m_mutex covers accepting and sleeping, m_threadsMutex the worker and flag lists, and a
 * stopped pool cannot be started again.
 */
#include "rycommon/private/ThreadPool.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/private/Thread.h"

#include <cstdio>
#include <exception>
#include <system_error>

namespace RYL {

namespace {
// The pool and index of the worker running on this thread, if any.
thread_local const ThreadPool *t_workerPool = nullptr;
// Stays -1 on threads that are not workers.
thread_local int t_workerIndex = -1;
} // namespace

ThreadPool::ThreadPool(const std::string &name)
    : m_name(name)
{
}

ThreadPool::~ThreadPool()
{
    // Destroying the pool from one of its own tasks cannot join that task's
    // thread; stop() raises resource_deadlock_would_occur, which ends the
    // process here rather than leaving workers on freed memory.
    stop();
    m_tasks.clear();
}

void ThreadPool::start(int count)
{
    if (isStop || isDone)
        return;
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    // The set of workers is fixed by the first start.
    if (!m_threads.empty())
        return;
    // The flags are all in place before the first thread starts, because workerLoop looks up its
    // own by index. It also needs m_threadsMutex, so no worker gets past that lookup until start
    // has returned.
    for (int i = 0; i < count; ++i) {
        auto thread = std::make_shared<Thread>([this, i] { workerLoop(i); }, i);
        m_threads.push_back(thread);
        m_flags.push_back(std::make_shared<std::atomic<bool>>(false));
    }
    for (auto &thread : m_threads)
        thread->start();
}

bool ThreadPool::push(std::function<void()> task)
{
    // Checked and queued under the lock that stop() raises its flag under:
    // a task accepted here is queued before the workers are told to end, so
    // it runs.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (isStop || isDone)
        return false;
    m_tasks.push(std::move(task));
    m_condition.notify_one();
    return true;
}

void ThreadPool::stop()
{
    // Tested before isStop is raised, so that a task calling stop() gets the exception and the
    // pool keeps working.
    if (isWorkerThread())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first call does the work; a later one returns at once without waiting for the
        // joins.
        if (isStop.exchange(true))
            return;
    }
    std::vector<std::shared_ptr<Thread>> threads;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        for (auto &flag : m_flags)
            *flag = true;
        // Copied so that the joins run without m_threadsMutex: a task still running may ask for
        // threadCount or isWorkerThread, which take it.
        threads = m_threads;
    }
    m_tasks.sync();
    {
        // The end flags are set without m_mutex. Taking it here means that a worker which has just
        // tested them is asleep by now and hears the notification, rather than sleeping through
        // it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_condition.notify_all();
    }
    for (auto &thread : threads)
        if (thread->joinable())
            thread->join();
    m_tasks.sync();
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    m_flags.clear();
    m_threads.clear();
}

bool ThreadPool::isWorkerThread() const
{
    const auto me = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    for (const auto &thread : m_threads)
        if (thread->id() == me)
            return true;
    return false;
}

int ThreadPool::workerIndex() const
{
    // A worker of another pool gets -1 here too, since its index means nothing in this one.
    return t_workerPool == this ? t_workerIndex : -1;
}

int ThreadPool::threadCount() const
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    return static_cast<int>(m_threads.size());
}

// Exceptions are written to stderr and the log and go no further; one that left the thread
// function would terminate the process.
void ThreadPool::runTask(std::function<void()> &task)
{
    try {
        task();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "exception caught in ThreadPool %s\n", m_name.c_str());
        std::fprintf(stderr, "reason: %s\n", e.what());
        getRyCommonLogInstance()->writeKeyValueLog(RyLogParams()
                                                       .add("MOD", "ThreadPool")
                                                       .add("EV", "taskException")
                                                       .add("pool", m_name)
                                                       .add("reason", e.what()),
                                                   5);
    } catch (...) {
        std::fprintf(stderr, "Unknown exception caught in ThreadPool %s\n", m_name.c_str());
        getRyCommonLogInstance()->writeKeyValueLog(RyLogParams()
                                                       .add("MOD", "ThreadPool")
                                                       .add("EV", "taskException")
                                                       .add("pool", m_name)
                                                       .add("reason", "unknown"),
                                                   5);
    }
    // Frees what the task captured now, not when the worker gets its next task, which may be much
    // later.
    task = nullptr;
}

void ThreadPool::workerLoop(int index)
{
    t_workerPool = this;
    t_workerIndex = index;
    std::shared_ptr<std::atomic<bool>> flag;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        flag = m_flags[static_cast<size_t>(index)];
    }
    std::function<void()> task;
    while (true) {
        while (m_tasks.tryPop(task))
            runTask(task);
        bool taken = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++waitingCount;
            // Tries to pop before looking at the flags, so a worker told to end still takes what
            // is queued. With three tasks left at stop(), all three run before the last worker
            // leaves.
            m_condition.wait(lock, [&] {
                taken = m_tasks.tryPop(task);
                return taken || isDone || *flag;
            });
            --waitingCount;
        }
        // Nothing taken means that the end was signalled and the queue was empty.
        if (!taken)
            return;
        runTask(task);
    }
}

} // namespace RYL
