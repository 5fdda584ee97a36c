#pragma once

// How much longer a bounded wait of the tests may take on this run: the
// sanitizers' slow-down (every thread runs several times slower in their
// checking builds) times the machine's load, which KWO_TEST_LOAD gives (a
// number from 1 to 20; 1 when unset), e.g. for a run beside other builds. A
// wait that is met returns as soon as it is, so only a failing wait grows;
// a wait for something that must not happen keeps its length
// (waitUntilFor, processEventsFor).

#include <algorithm>
#include <cstdlib>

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

inline double loadWaitScale()
{
    static const double scale = [] {
        const char *given = std::getenv("KWO_TEST_LOAD");
        return given ? std::clamp(std::atof(given), 1.0, 20.0) : 1.0;
    }();
    return scale;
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
