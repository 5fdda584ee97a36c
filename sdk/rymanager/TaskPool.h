#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace RYL {

class Thread;

// A small worker pool: a first-in first-out queue of tasks and a set of
// worker threads that take them. With one worker, tasks run one at a time
// in push order.
//
// A task is a function that takes the index of the worker running it (plus
// any bound arguments). Its result, or the exception it throws, goes into
// the std::future that `push` returns; dropping that future discards both
// and never blocks.
//
// A new pool has no workers: pushed tasks wait until `resize` adds one.
// `stop` runs everything queued, ends the workers and leaves the pool as
// new, so that a later `resize` starts it again.
class TaskPool
{
public:
    TaskPool();
    ~TaskPool();
    TaskPool(const TaskPool &) = delete;
    TaskPool &operator=(const TaskPool &) = delete;

    // Grows or shrinks the pool to `count` workers; nothing while stopping.
    // A worker that is let go ends after its current task; it is joined by
    // the next `stop` (or the destructor), never left running on its own.
    void resize(int count);

    template <typename F, typename... Args>
    auto push(F &&function, Args &&...args) -> std::future<decltype(function(0, args...))>
    {
        using Result = decltype(function(0, args...));
        auto task = std::make_shared<std::packaged_task<Result(int)>>(
            [fn = std::forward<F>(function),
             bound = std::make_tuple(std::forward<Args>(args)...)](int index) mutable -> Result {
                return std::apply([&](auto &...values) -> Result { return fn(index, values...); }, bound);
            });
        std::future<Result> result = task->get_future();
        enqueue([task](int index) { (*task)(index); });
        return result;
    }

    // Lets every queued task finish, ends all workers and returns the pool
    // to its initial state. Called from a task on one of the pool's own
    // workers, it runs the remaining queued tasks on that worker itself, ends
    // the others, and lets the calling worker end once its task returns.
    void stop();

    // Number of workers.
    int size() const;
    // Tasks waiting in the queue.
    size_t queued();
    // True on a thread that is one of this pool's current workers.
    bool isWorkerThread() const;

private:
    using Task = std::function<void(int)>;
    using Flag = std::shared_ptr<std::atomic<bool>>;

    void enqueue(Task task);
    bool take(Task &task);
    void work(int index, const Flag &flag);
    void wakeAll();
    void joinRetired();

    std::vector<std::unique_ptr<Thread>> workers;
    std::vector<Flag> stopFlags;
    std::deque<Task> queue;
    std::mutex queueLock;
    std::atomic<bool> done{false};
    std::mutex poolLock;
    std::condition_variable wake;
    // Guards the worker lists, which `resize` and `stop` may change from
    // different threads, and the workers let go but not yet joined.
    mutable std::mutex workersLock;
    std::vector<std::unique_ptr<Thread>> retired;
};

} // namespace RYL
