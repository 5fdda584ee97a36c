#pragma once

// How much longer a bounded wait of the tests may take on this run: the
// sanitizers' slow-down (every thread runs several times slower in their
// checking builds) times the machine's load. The load is measured when a
// wait starts (the processes ready to run per processor this process may
// run on over the last minute: a run pinned to two cores of eight is as
// loaded as those two are), and KWO_TEST_LOAD (a number from 1 to 20) sets its least value,
// e.g. for a run that starts more tests at a time than it has processors,
// before the measure has caught up; at most 20. A wait that is met returns
// as soon as it is, so only a failing wait grows; a wait for something that
// must not happen keeps its length (waitUntilFor, processEventsFor).

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace testsupport {

// The slow-down of this build: `thread` under ThreadSanitizer, `address`
// under AddressSanitizer, else none.
constexpr double sanitizerScale(double thread, double address)
{
#if defined(KWO_SANITIZE_thread)
    (void)address;
    return thread;
#elif defined(KWO_SANITIZE_address)
    (void)thread;
    return address;
#else
    (void)thread;
    (void)address;
    return 1;
#endif
}

// For the tests' own threads.
constexpr double kSanitizerWaitScale = sanitizerScale(3, 2);

// The processors the calling thread may run on (its affinity, as taskset
// sets it), not those online; 0 where it cannot be read.
inline int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

// The machine's load average over the last minute per usable processor
// (/proc/loadavg); 1 where it cannot be read.
inline double measuredLoad()
{
    std::ifstream file("/proc/loadavg");
    double lastMinute = 0;
    const int processors = usableProcessors();
    if (!(file >> lastMinute) || processors < 1)
        return 1;
    return lastMinute / static_cast<double>(processors);
}

inline double loadWaitScale()
{
    static const double given = [] {
        const char *text = std::getenv("KWO_TEST_LOAD");
        const double value = text ? std::atof(text) : 1.0;
        return value >= 1 ? value : 1.0;
    }();
    return std::clamp(std::max(given, measuredLoad()), 1.0, 20.0);
}

inline double waitScale()
{
    return kSanitizerWaitScale * loadWaitScale();
}

// A bound of `ms` milliseconds as this run allows it.
inline int scaledMs(int ms)
{
    return static_cast<int>(ms * waitScale());
}
// The same for the machine's load only, for waits that scale for the
// sanitizers in their own way.
inline int loadScaledMs(int ms)
{
    return static_cast<int>(ms * loadWaitScale());
}

} // namespace testsupport
