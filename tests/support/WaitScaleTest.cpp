#include "WaitScale.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <thread>

using namespace testsupport;

namespace {

double loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double lastMinute = -1;
    file >> lastMinute;
    return lastMinute;
}

// Runs body on a thread pinned to the first `count` processors of this
// process's own (the affinity of a thread is its own: the test's other
// threads keep theirs).
template <typename Body>
void onProcessors(int count, Body body)
{
    std::thread pinned([&] {
        cpu_set_t all;
        CPU_ZERO(&all);
        ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        body();
    });
    pinned.join();
}

} // namespace

// A run pinned with taskset counts the processors it may use, not those
// online: its share of the machine's load is the load over those.
TEST(WaitScale, CountsTheProcessorsThisRunMayUse)
{
    const int usable = usableProcessors();
    ASSERT_GE(usable, 1);
    for (int count : {1, 2}) {
        if (count > usable)
            continue;
        onProcessors(count, [count] {
            EXPECT_EQ(usableProcessors(), count);
            // /proc/loadavg changes every few seconds: the measure lies
            // between the averages read before and after it.
            const double before = loadAverage();
            const double measured = measuredLoad();
            const double after = loadAverage();
            ASSERT_GE(before, 0);
            EXPECT_GE(measured * count, std::min(before, after) - 0.01) << count;
            EXPECT_LE(measured * count, std::max(before, after) + 0.01) << count;
        });
    }
}
