#pragma once

// How much longer a bounded wait of the tests may take on this run: the
// sanitizers' slow-down (every thread runs several times slower in their
// checking builds) times the load of the processors this run may use
// (ProcessorLoad.h: a run pinned to two idle cores of a busy machine is not
// loaded, one that shares its cores with busy programs is). The load is
// measured when a wait starts, over the time since the last measure (at
// least a tenth of a second; the first since the program began), and
// KWO_TEST_LOAD (a number from 1 to 20) sets its least value, e.g. for a run
// that starts more tests at a time than it has processors, before the
// measure has caught up; at most 20. A wait that is met returns as soon as
// it is, so only a failing wait grows; a wait for something that must not
// happen keeps its length (waitUntilFor, processEventsFor). A delay that a
// test injects and that must stay below a product timer grows through
// InjectedDelays.h, never past that timer.

#include "ProcessorLoad.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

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

namespace detail {

// The last measure of the load, and the sample it was taken from.
struct LoadMeasure
{
    std::mutex lock;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
    ProcessorLoadSample sample = sampleProcessorLoad();
    double load = 1;
    bool measured = false;
};

inline LoadMeasure &loadMeasure()
{
    static LoadMeasure measure;
    return measure;
}

// Taken as the program starts, so that its first wait has a span to look at.
inline const bool kLoadMeasureStarted = (loadMeasure(), true);

} // namespace detail

// The load per usable processor (ProcessorLoad.h) since the last measure,
// which is kept for waits that start within a quarter of a second of it.
inline double measuredLoad()
{
    using namespace std::chrono;
    constexpr auto kLeastSpan = milliseconds(100);
    constexpr auto kKeptFor = milliseconds(250);
    detail::LoadMeasure &measure = detail::loadMeasure();
    std::lock_guard<std::mutex> lock(measure.lock);
    const auto since = steady_clock::now() - measure.at;
    if (measure.measured && since < kKeptFor)
        return measure.load;
    if (since < kLeastSpan)
        std::this_thread::sleep_for(kLeastSpan - since);
    ProcessorLoadSample now = sampleProcessorLoad();
    measure.load = processorLoadBetween(measure.sample, now);
    measure.sample = std::move(now);
    measure.at = steady_clock::now();
    measure.measured = true;
    return measure.load;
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
// The same for the load only, for waits that scale for the
// sanitizers in their own way.
inline int loadScaledMs(int ms)
{
    return static_cast<int>(ms * loadWaitScale());
}

} // namespace testsupport
