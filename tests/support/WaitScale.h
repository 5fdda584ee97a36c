#pragma once

// How much longer a bounded wait of the tests may take on this run: the
// sanitizers' slow-down (every thread runs several times slower in their
// checking builds) times the machine's load. A wait that is met returns as
// soon as it is, so only a failing wait grows.
//
// KWO_TEST_LOAD (a number of at least 1) gives the load's part; unset, it is
// the load average per processor when the process first asks (1 to 8), so
// that a run beside other builds waits longer by itself.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace testsupport {

#if defined(KWO_SANITIZE_thread)
constexpr double kSanitizerWaitScale = 3;
#elif defined(KWO_SANITIZE_address)
constexpr double kSanitizerWaitScale = 2;
#else
constexpr double kSanitizerWaitScale = 1;
#endif

inline double loadWaitScale()
{
    static const double scale = [] {
        if (const char *given = std::getenv("KWO_TEST_LOAD")) {
            const double value = std::atof(given);
            return std::clamp(value, 1.0, 20.0);
        }
        double load = 0;
        std::ifstream("/proc/loadavg") >> load;
        const double cores = std::max(1u, std::thread::hardware_concurrency());
        return std::clamp(load / cores, 1.0, 8.0);
    }();
    return scale;
}

inline double waitScale() { return kSanitizerWaitScale * loadWaitScale(); }

// A bound of `ms` milliseconds as this run allows it.
inline int scaledMs(int ms) { return static_cast<int>(ms * waitScale()); }

} // namespace testsupport
