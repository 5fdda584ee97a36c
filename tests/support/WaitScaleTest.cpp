#include "InjectedDelays.h"
#include "WaitScale.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace testsupport;

namespace {

// Pins the calling thread to the first `count` processors of its own
// affinity; false when it has fewer.
bool pinTo(int count)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof(all), &all) != 0)
        return false;
    cpu_set_t some;
    CPU_ZERO(&some);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    }
    return taken == count && sched_setaffinity(0, sizeof(some), &some) == 0;
}

// Runs body on a thread pinned to the first `count` processors of this
// process's own (the affinity of a thread is its own: the test's other
// threads keep theirs).
template <typename Body>
void onProcessors(int count, Body body)
{
    std::thread pinned([&] {
        ASSERT_TRUE(pinTo(count));
        body();
    });
    pinned.join();
}

void spinFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
    }
}

ProcessorLoadSample sample(std::uint64_t busy, std::uint64_t all, std::uint64_t runMs, std::uint64_t waitMs,
                           long tid = 1)
{
    ProcessorLoadSample s;
    s.busyTicks = busy;
    s.allTicks = all;
    s.threads[tid] = {runMs * 1000000, waitMs * 1000000};
    return s;
}

} // namespace

// A run pinned with taskset counts the processors it may use, not those
// online.
TEST(WaitScale, CountsTheProcessorsThisRunMayUse)
{
    const int usable = usableProcessors();
    ASSERT_GE(usable, 1);
    for (int count : {1, 2}) {
        if (count > usable)
            continue;
        onProcessors(count, [count] {
            EXPECT_EQ(usableProcessors(), count);
            ProcessorLoadSample ticks;
            ASSERT_TRUE(readProcessorTicks(ticks));
            EXPECT_GT(ticks.allTicks, 0u);
            EXPECT_LE(ticks.busyTicks, ticks.allTicks);
        });
    }
}

// The load is the busy share of the run's own processors times how long
// this process waited to run for each moment it ran: the rest of the
// machine does not count.
TEST(WaitScale, TheLoadIsTheBusyShareOfTheRunsProcessorsTimesItsOwnWait)
{
    const struct
    {
        const char *what;
        ProcessorLoadSample before;
        ProcessorLoadSample after;
        double load;
    } cases[] = {
        // Two idle processors of a busy machine: this run alone, never kept waiting.
        {"idle processors", sample(100, 1000, 50, 0), sample(120, 1200, 70, 0), 0.1},
        {"busy with this run alone", sample(0, 1000, 0, 0), sample(200, 1200, 900, 0), 1},
        {"shared with as many busy programs", sample(0, 0, 100, 100), sample(200, 200, 600, 600), 2},
        {"twenty programs to each processor", sample(0, 0, 0, 0), sample(100, 100, 10, 190), 20},
        {"half busy, a third of the time waiting", sample(0, 0, 0, 0), sample(50, 100, 100, 50), 0.75},
        // What cannot be told counts as 1.
        {"no ticks passed", sample(5, 10, 0, 0), sample(5, 10, 10, 10), 2},
        {"this process hardly ran", sample(0, 0, 0, 0), sample(100, 100, 0, 500), 1},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(processorLoadBetween(c.before, c.after), c.load, 1e-9) << c.what;

    // A thread that began meanwhile counts whole; one that ended, not at all.
    ProcessorLoadSample before = sample(0, 0, 100, 0, 1);
    before.threads[2] = {500000000, 0};
    ProcessorLoadSample after = sample(10, 10, 200, 100, 1);
    after.threads[3] = {100000000, 100000000};
    EXPECT_NEAR(processorLoadBetween(before, after), (100.0 + 100 + 100 + 100) / 200, 1e-9);
}

// Measured for real: a busy program on the one processor this thread may
// use keeps it waiting about as long as it runs.
TEST(WaitScale, AProgramBusyOnTheSameProcessorDoublesTheLoad)
{
    ProcessorLoadSample probe;
    if (!readThreadTimes(probe))
        GTEST_SKIP() << "the kernel keeps no run and wait times of threads";
    onProcessors(1, [] {
        std::atomic<bool> stop{false};
        std::thread busy([&] {
            if (!pinTo(1))
                return;
            while (!stop) {
            }
        });
        spinFor(std::chrono::milliseconds(50));
        const ProcessorLoadSample before = sampleProcessorLoad();
        spinFor(std::chrono::milliseconds(400));
        const ProcessorLoadSample after = sampleProcessorLoad();
        stop = true;
        busy.join();
        EXPECT_GE(processorLoadBetween(before, after), 1.5);
    });
}

// A delay that must stay below a product timer grows with the run, all of a
// test's delays by one factor, but the longest never past half the timer.
TEST(InjectedDelays, GrowWithTheRunButNeverPastHalfTheTimer)
{
    const struct
    {
        const char *what;
        int timerMs;
        int longestMs;
        double runScale;
        int shortMs; // half the longest
        int longMs;
    } cases[] = {
        {"a quiet run", 40000, 1600, 1, 800, 1600},
        {"a slow run", 40000, 1600, 4, 3200, 6400},
        {"forty times slower: held at half the timer", 40000, 1600, 40, 10000, 20000},
        {"longer than half to begin with: kept", 1000, 800, 10, 400, 800},
    };
    for (const auto &c : cases) {
        const InjectedDelays delays(c.timerMs, c.longestMs, c.runScale);
        EXPECT_EQ(delays.ms(c.longestMs / 2), c.shortMs) << c.what;
        EXPECT_EQ(delays.ms(c.longestMs), c.longMs) << c.what;
        EXPECT_TRUE(delays.ms(c.longestMs) <= c.timerMs / 2 || delays.scale() == 1) << c.what;
    }
    // As this run measures it.
    const InjectedDelays measured(40000, 1600);
    EXPECT_GE(measured.scale(), 1);
    EXPECT_LE(measured.ms(1600), 20000);
}
