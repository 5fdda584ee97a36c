/*
 * Exercises the life of a ThreadPool, from start through push to stop, and what each step promises
 * about tasks already handed over. The tests expect stop to let the workers empty the queue and to
 * leave no threads behind, so most of them call it first and read their counters afterwards. Tasks
 * capture locals by reference, which is why stop has to finish before those locals go out of
 * scope. One test looks at Thread objects directly, as their numbering is shared by the whole
 * process.
 */
#include "rycommon/private/Thread.h"
#include "rycommon/private/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using RYL::ThreadPool;

namespace {

TEST(RyCommonThreadPool, StopRunsEveryQueuedTask)
{
    ThreadPool pool("ThreadPool");
    pool.start(2);
    std::atomic<int> done{0};
    // Ten 5 ms tasks on two workers need about 25 ms, so tasks are normally still queued when stop
    // is called. Reaching 10 shows that stop drains the queue.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(pool.push([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++done;
        }));
    pool.stop();
    EXPECT_EQ(done, 10);
    EXPECT_EQ(pool.threadCount(), 0);
}

TEST(RyCommonThreadPool, WithoutWorkersTasksWaitAndAreDiscarded)
{
    std::atomic<int> done{0};
    auto counted = std::make_shared<int>(0);
    {
        // The inner scope destroys the pool before the counts are read. The shared pointer acts as
        // a probe: the local plus the copy in the queued lambda make 2, and 1 again means the
        // lambda is gone.
        ThreadPool pool("ThreadPool");
        pool.start(0);
        EXPECT_TRUE(pool.push([&done, counted] { ++done; }));
        EXPECT_EQ(counted.use_count(), 2);
        pool.stop();
    }
    EXPECT_EQ(done, 0);
    EXPECT_EQ(counted.use_count(), 1); // the queued task was destroyed unrun
}

TEST(RyCommonThreadPool, PushAfterStopIsRefused)
{
    ThreadPool pool("ThreadPool");
    pool.start(1);
    pool.stop();
    std::atomic<bool> ran{false};
    EXPECT_FALSE(pool.push([&ran] { ran = true; }));
    EXPECT_FALSE(pool.accepting());
    pool.start(1); // no restart
    EXPECT_EQ(pool.threadCount(), 0);
    EXPECT_FALSE(ran);
}

TEST(RyCommonThreadPool, ThrowingTaskLeavesTheWorkerAlive)
{
    ThreadPool pool("pool-under-test");
    // With a single worker, the last task can only run if that same thread survived both throws.
    pool.start(1);
    std::atomic<int> after{0};
    // Capturing starts before the first push, because the worker may print at once, and ends after
    // stop, when its output is complete.
    testing::internal::CaptureStderr();
    pool.push([] { throw std::runtime_error("task failed"); });
    // An int does not derive from std::exception, so it has no what() text and must reach the
    // "Unknown exception" message.
    pool.push([] { throw 42; });
    pool.push([&after] { ++after; });
    pool.stop();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(after, 1);
    EXPECT_NE(err.find("exception caught in ThreadPool pool-under-test\nreason: task failed\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("Unknown exception caught in ThreadPool pool-under-test\n"), std::string::npos);
}

TEST(RyCommonThreadPool, StopFromOwnWorkerIsRefused)
{
    ThreadPool pool("ThreadPool");
    pool.start(1);
    std::atomic<bool> refused{false};
    pool.push([&] {
        try {
            pool.stop();
        } catch (const std::system_error &e) {
            refused = e.code() == std::errc::resource_deadlock_would_occur;
        }
    });
    // The refused call inside the task must not spoil this one, which still has to end the pool
    // normally.
    pool.stop();
    EXPECT_TRUE(refused);
}

TEST(RyCommonThreadPool, ThreadNamesCountAcrossPools)
{
    RYL::Thread first([] {}, 0);
    RYL::Thread second([] {}, 0);
    // Skips the six letters of "Thread", so "Thread7" gives 7. Only the difference is checked,
    // since earlier tests in the process have already used up numbers.
    const int a = std::stoi(first.name().substr(6));
    const int b = std::stoi(second.name().substr(6));
    EXPECT_EQ(first.name().substr(0, 6), "Thread");
    EXPECT_EQ(b, a + 1);
}

TEST(RyCommonThreadPool, TaskAcceptedWhileStoppingIsRun)
{
    // A push that races stop is either refused or run, never lost.
    for (int round = 0; round < 200; ++round) {
        ThreadPool pool("ThreadPool");
        pool.start(2);
        std::atomic<int> accepted{0};
        std::atomic<int> ran{0};
        std::atomic<bool> go{false};
        std::thread pusher([&] {
            // Spins so that the pushes begin at about the moment stop is called.
            while (!go) {
            }
            for (int i = 0; i < 50; ++i)
                if (pool.push([&ran] { ++ran; }))
                    ++accepted;
        });
        go = true;
        pool.stop();
        // The accepted count is final only once the pusher has ended. If stop wins after 12
        // accepted pushes, both counters must read 12.
        pusher.join();
        ASSERT_EQ(ran.load(), accepted.load()) << "round " << round;
    }
}

TEST(RyCommonThreadPool, SecondStartKeepsTheWorkers)
{
    ThreadPool pool("ThreadPool");
    pool.start(2);
    pool.start(3);
    EXPECT_EQ(pool.threadCount(), 2);
    std::atomic<int> done{0};
    ASSERT_TRUE(pool.push([&done] { ++done; }));
    pool.stop();
    EXPECT_EQ(done, 1);
}

TEST(RyCommonThreadPool, WorkersKnowTheirIndexOthersDoNot)
{
    ThreadPool pool("ThreadPool");
    ThreadPool other("ThreadPool");
    pool.start(3);
    other.start(1);
    EXPECT_EQ(pool.workerIndex(), -1);
    // Three tasks held until all three run, so that each worker takes one.
    std::mutex mutex;
    std::condition_variable wake;
    int arrived = 0;
    std::set<int> indexes;
    int indexInOther = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pool.push([&] {
            std::unique_lock<std::mutex> lock(mutex);
            indexes.insert(pool.workerIndex());
            if (other.workerIndex() != -1)
                indexInOther = other.workerIndex();
            ++arrived;
            wake.notify_all();
            // Waiting releases the mutex, which lets the other workers in. The time limit turns a
            // missing worker into a failed comparison instead of a hang.
            wake.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 3; });
        }));
    }
    pool.stop();
    EXPECT_EQ(indexes, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(indexInOther, 0); // a worker of one pool is no worker of another
    other.stop();
}

} // namespace
