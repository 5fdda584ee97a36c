/*
 * Checks a task pool whose tasks receive the index of the worker running them, then the pushed
 * arguments, and report back through a future. Tasks pushed while there is no worker stay queued
 * until resize starts one, and several cases use this to fix what is queued before anything runs.
 * Cases that compare run order keep to one worker, since several workers would interleave. State
 * shared with tasks is read after their futures, a promise or stop show that the tasks are done.
 */
#include "rymanager/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using RYL::TaskPool;

namespace {

// Records what ran, in the order it ran.
class RunLog
{
public:
    // Called on worker threads while the test thread may be reading, hence the lock.
    void add(int value)
    {
        std::lock_guard<std::mutex> guard(lock);
        values.push_back(value);
    }
    // Hands out a copy made under the lock, so the caller can compare it while tasks go on adding.
    std::vector<int> get()
    {
        std::lock_guard<std::mutex> guard(lock);
        return values;
    }

private:
    std::mutex lock;
    std::vector<int> values;
};

TEST(RyManagerTaskPool, TasksPushedBeforeAWorkerExistsRunInPushOrder)
{
    TaskPool pool;
    RunLog log;
    std::vector<std::future<void>> results;
    for (int i = 1; i <= 3; ++i)
        results.push_back(pool.push([&log](int, int value) { log.add(value); }, i));
    EXPECT_EQ(pool.queued(), 3u);
    EXPECT_TRUE(log.get().empty());

    // The first worker appears only now and finds all three tasks waiting, so the log must read 1,
    // 2, 3.
    pool.resize(1);
    for (auto &result : results)
        result.get();
    EXPECT_EQ(log.get(), (std::vector<int>{1, 2, 3}));
}

TEST(RyManagerTaskPool, ResizeToOneTwiceKeepsOneWorker)
{
    TaskPool pool;
    pool.resize(1);
    // Asking for the size the pool already has must not start a second worker; the tasks below
    // would show one by a different thread id or an index other than 0.
    pool.resize(1);
    EXPECT_EQ(pool.size(), 1);

    std::mutex lock;
    std::vector<std::thread::id> threads;
    std::vector<int> indexes;
    std::vector<std::future<void>> results;
    for (int i = 0; i < 20; ++i)
        results.push_back(pool.push([&](int index) {
            std::lock_guard<std::mutex> guard(lock);
            threads.push_back(std::this_thread::get_id());
            indexes.push_back(index);
        }));
    for (auto &result : results)
        result.get();
    // All 20 futures have been waited for, so no task writes these vectors any more and they are
    // read without the lock.
    for (size_t i = 0; i < threads.size(); ++i) {
        EXPECT_EQ(threads[i], threads[0]);
        EXPECT_EQ(indexes[i], 0);
    }
}

TEST(RyManagerTaskPool, StopReturnsOnlyAfterEveryQueuedTaskRan)
{
    TaskPool pool;
    pool.resize(1);
    std::promise<void> release;
    // A shared future can be copied into the task, which then keeps its own hold on the gate.
    std::shared_future<void> gate = release.get_future().share();
    RunLog log;
    // The first task holds the worker, so the others are still queued when
    // stop begins.
    pool.push([gate, &log](int) {
        gate.wait();
        log.add(0);
    });
    for (int i = 1; i <= 50; ++i)
        pool.push([&log](int, int value) { log.add(value); }, i);
    // The gate has to be opened from another thread because stop blocks this one until the queue
    // is empty. The 20 ms delay gives stop time to begin while tasks are still queued.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.set_value();
    });
    pool.stop();
    // The thread uses the local promise, so it must end before that promise goes out of scope.
    releaser.join();

    const std::vector<int> ran = log.get();
    // The gate task's 0 plus the values 1 to 50 make 51 entries. The assertion ends the test on a
    // shorter log, before the loop would index past its end.
    ASSERT_EQ(ran.size(), 51u);
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(pool.size(), 0);
    EXPECT_EQ(pool.queued(), 0u);
}

TEST(RyManagerTaskPool, AfterStopTasksWaitForTheNextResize)
{
    TaskPool pool;
    pool.resize(1);
    pool.stop();
    pool.stop(); // a second stop changes nothing

    std::atomic<int> ran{0};
    // The task returns the counter after raising it, so the 1 read from the handle after the
    // resize shows that it ran once, and not before.
    auto result = pool.push([&ran](int) { return ++ran; });
    EXPECT_EQ(pool.size(), 0);
    EXPECT_EQ(pool.queued(), 1u);
    EXPECT_EQ(ran, 0);

    pool.resize(1);
    EXPECT_EQ(result.get(), 1);
}

TEST(RyManagerTaskPool, ResultsAndExceptionsTravelInTheHandle)
{
    TaskPool pool;
    pool.resize(1);
    // The worker index comes first and is ignored; 4 becomes "4" and is joined with "2" to give
    // "42".
    auto sum = pool.push([](int, int a, std::string b) { return std::to_string(a) + b; }, 4, std::string("2"));
    auto failing = pool.push([](int) -> int { throw std::runtime_error("task failed"); });
    // A dropped handle neither blocks nor stops the worker.
    pool.push([](int) { throw std::logic_error("nobody looks"); });
    // Pushed behind two tasks that throw, so getting its index 0 back shows that the only worker
    // survived both.
    auto after = pool.push([](int index) { return index; });

    EXPECT_EQ(sum.get(), "42");
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(after.get(), 0);
}

TEST(RyManagerTaskPool, StopFromItsOwnWorkerRunsTheRestAndEndsThatWorker)
{
    TaskPool pool;
    RunLog log;
    std::promise<void> stopped;
    // Both tasks are queued before the worker exists. It takes this one first and logs 1, stop has
    // the second task run and log 2, and 3 follows once stop returns.
    pool.push([&](int) {
        log.add(1);
        pool.stop(); // must not wait for the worker it runs on
        log.add(3);
        stopped.set_value();
    });
    pool.push([&log](int) { log.add(2); });
    pool.resize(1);
    stopped.get_future().get();

    // The task queued behind the stopping one ran before stop returned.
    EXPECT_EQ(log.get(), (std::vector<int>{1, 2, 3}));
    // The size is already 0 here, although the old worker's thread may still be returning from its
    // task.
    EXPECT_EQ(pool.size(), 0);

    // The pool starts again as new; the old worker is joined by the next stop.
    pool.resize(1);
    auto again = pool.push([](int index) { return index + 10; });
    EXPECT_EQ(again.get(), 10);
    pool.stop();
}

TEST(RyManagerTaskPool, StopFromOneOfSeveralWorkersEndsTheOthers)
{
    TaskPool pool;
    std::atomic<int> ran{0};
    std::promise<void> stopped;
    pool.push([&](int) {
        pool.stop();
        stopped.set_value();
    });
    // These 30 tasks are queued behind the stopping one before the three workers start, so the
    // other workers may be in the middle of some when stop is called.
    for (int i = 0; i < 30; ++i)
        pool.push([&ran](int) { ++ran; });
    pool.resize(3);
    stopped.get_future().get();
    // The count is read right after stop returned inside the task, so stop must have waited for
    // the other workers' tasks; otherwise it could still be below 30.
    EXPECT_EQ(ran, 30);
    EXPECT_EQ(pool.size(), 0);
}

TEST(RyManagerTaskPool, ShrinkingLetsWorkersFinishTheirTasks)
{
    // Declared outside the block so that it outlives the pool, whose destructor may still be
    // running tasks that write to it.
    RunLog log;
    {
        TaskPool pool;
        pool.resize(4);
        EXPECT_EQ(pool.size(), 4);
        for (int i = 0; i < 200; ++i)
            pool.push([&log](int, int value) { log.add(value); }, i);
        // Shrinks while some of the first 200 tasks may still be queued or running; none of them
        // may be lost.
        pool.resize(1);
        EXPECT_EQ(pool.size(), 1);
        for (int i = 200; i < 400; ++i)
            pool.push([&log](int, int value) { log.add(value); }, i);
        // The pool's end joins the remaining worker and the ones let go.
    }
    std::vector<int> ran = log.get();
    // Only the number is compared, 200 from before the shrink and 200 after, because four workers
    // log in no fixed order.
    EXPECT_EQ(ran.size(), 400u);
}

TEST(RyManagerTaskPool, HundredThousandPushesFromFourThreadsRunOnceInOrder)
{
    const int producers = 4;
    const int perProducer = 25000;
    TaskPool pool;
    pool.resize(1);
    // Only the single worker writes these, so per-producer order is kept
    // exactly when every task runs once in push order.
    std::vector<std::vector<int>> seen(producers);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        // The producer number is captured by value because the loop variable changes while the
        // threads run.
        threads.emplace_back([&pool, &seen, p] {
            for (int i = 0; i < perProducer; ++i)
                pool.push(
                    [&seen](int, int producer, int value) { seen[static_cast<size_t>(producer)].push_back(value); }, p,
                    i);
        });
    }
    // All producers must be done before stop, so that every one of the 100000 pushes is in the
    // queue it drains.
    for (auto &thread : threads)
        thread.join();
    // Once stop has ended the worker, nothing writes to the vectors and they can be read here
    // without a lock.
    pool.stop();

    for (int p = 0; p < producers; ++p) {
        const std::vector<int> &values = seen[static_cast<size_t>(p)];
        ASSERT_EQ(values.size(), static_cast<size_t>(perProducer)) << "producer " << p;
        // Each producer pushed 0, 1, 2 and so on, so the value at position i must be i; a lost,
        // repeated or swapped task breaks this.
        for (int i = 0; i < perProducer; ++i)
            ASSERT_EQ(values[static_cast<size_t>(i)], i) << "producer " << p;
    }
}

} // namespace
