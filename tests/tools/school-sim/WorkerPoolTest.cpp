// The school server's workers, as a class: started as jobs come, up to the
// bound, ended when idle, and joined at shutdown after the queued jobs ran.
#include "school-sim/WorkerPool.h"

#include "WaitScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using schoolsim::WorkerPool;
using namespace std::chrono_literals;

namespace {

// Holds the jobs that wait on it until it opens.
class Gate
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_open = false;
};

// Opens the gate when the test ends, however it ends, before the pool's
// end waits for the jobs held at it.
struct OpenAtEnd
{
    Gate &gate;
    ~OpenAtEnd() { gate.open(); }
};

bool waitUntil(const std::function<bool()> &done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::scaledMs(ms));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(WorkerPool, StartsAWorkerForEachWaitingJobUpToItsBoundAndEndsIdleOnes)
{
    // Four jobs that hold their workers: three run at once, each on a worker
    // of its own; the fourth waits for one of them to end.
    Gate gate;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::atomic<int> finishedWhenTheFourthStarted{-1};
    std::atomic<bool> ranLater{false};
    WorkerPool pool(3, 300ms);
    OpenAtEnd opener{gate};
    EXPECT_EQ(pool.workers(), 0u);
    for (int i = 0; i < 4; ++i) {
        pool.enqueue([&, i] {
            if (i == 3)
                finishedWhenTheFourthStarted = finished.load();
            ++started;
            gate.wait();
            ++finished;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return started >= 3; }, 5000));
    EXPECT_EQ(pool.workers(), 3u);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return finished == 4; }, 5000));
    EXPECT_GE(finishedWhenTheFourthStarted.load(), 1) << "the fourth job ran past the bound";

    // Idle past the limit, every worker ends; a new job starts one again.
    ASSERT_TRUE(waitUntil([&] { return pool.workers() == 0; }, 5000));
    pool.enqueue([&] { ranLater = true; });
    ASSERT_TRUE(waitUntil([&] { return ranLater.load(); }, 5000));
    EXPECT_EQ(pool.workers(), 1u);

    // Two jobs queued at once beside one idle worker: the second does not
    // count on the worker the first has woken, and starts one of its own.
    std::this_thread::sleep_for(50ms); // the worker is back waiting
    Gate second;
    OpenAtEnd secondOpener{second};
    std::atomic<int> held{0};
    for (int i = 0; i < 2; ++i) {
        pool.enqueue([&] {
            ++held;
            second.wait();
        });
    }
    ASSERT_TRUE(waitUntil([&] { return held == 2; }, 5000));
    EXPECT_EQ(pool.workers(), 2u);
}

TEST(WorkerPool, ShutdownRunsTheQueuedJobsJoinsEveryWorkerAndDropsLaterJobs)
{
    Gate gate;
    std::atomic<int> ran{0};
    WorkerPool pool(1, 60s);
    OpenAtEnd opener{gate};
    pool.enqueue([&] { gate.wait(); });
    for (int i = 0; i < 3; ++i)
        pool.enqueue([&] { ++ran; });
    EXPECT_EQ(pool.workers(), 1u);

    std::thread stopping([&] { pool.shutdown(); });
    gate.open();
    stopping.join();
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(pool.workers(), 0u);

    pool.enqueue([&] { ++ran; });
    EXPECT_EQ(pool.workers(), 0u);
    EXPECT_EQ(ran.load(), 3);
}

// Jobs that come while earlier workers end idle: every worker is joined,
// by a later job or by the pool's end, however the two meet.
TEST(WorkerPool, WorkersEndingIdleWhileJobsComeAreAllJoined)
{
    std::atomic<int> ran{0};
    {
        WorkerPool pool(4, 1ms);
        for (int i = 0; i < 200; ++i) {
            pool.enqueue([&] { ++ran; });
            if (i % 7 == 0)
                std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(waitUntil([&] { return ran == 200; }, 10000));
    }
    EXPECT_EQ(ran.load(), 200);
}

} // namespace
