//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

#include "rycommon/RyCommonExport.h"
#include "rycommon/private/TaskQueue.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {

class Thread;

// A fixed set of worker threads taking tasks from one FIFO queue.
//
// `stop` refuses new tasks, lets the workers finish everything already
// queued and joins them. A task that throws is reported (standard error and
// the SDK log) and its worker goes on with the next task.
class RYCOMMON_API ThreadPool
{
public:
    explicit ThreadPool(const std::string &name);
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // Starts `count` workers; nothing after `stop`.
    void start(int count);
    // Queues a task; false (and the task is dropped) after `stop`.
    bool push(std::function<void()> task);
    // Refuses new tasks, runs every queued task and joins the workers. Called
    // from one of the pool's own workers it throws std::system_error
    // (resource_deadlock_would_occur) and leaves the pool untouched.
    void stop();

    bool accepting() const { return !isStop && !isDone; }
    // True when the calling thread is one of this pool's workers.
    bool isWorkerThread() const;
    // The index (0 to count - 1) of the calling worker of this pool; -1 on
    // any other thread.
    int workerIndex() const;
    const std::string &name() const { return m_name; }
    int threadCount() const;
    int waiting() const { return waitingCount; }

private:
    void workerLoop(int index);
    void runTask(std::function<void()> &task);

    std::string m_name;
    std::atomic<bool> isDone{false};
    std::atomic<bool> isStop{false};
    std::atomic<int> waitingCount{0};
    std::vector<std::shared_ptr<Thread>> m_threads;
    std::vector<std::shared_ptr<std::atomic<bool>>> m_flags;
    TaskQueue m_tasks;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    mutable std::mutex m_threadsMutex;
};

} // namespace RYL
