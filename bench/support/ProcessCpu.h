#pragma once

#include <ctime>

namespace benchsupport {

// Processor time of this whole process (every thread), in seconds.
inline double processCpuSeconds()
{
    timespec ts;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
        return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The same in microseconds.
inline double processCpuMicros()
{
    return processCpuSeconds() * 1e6;
}

} // namespace benchsupport
