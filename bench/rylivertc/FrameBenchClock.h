#pragma once

// What the frame benchmarks measure against: the process's CPU time, the
// CPU time of some of its threads, and one plain copy of a frame.

#include "ProcessCpu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

namespace framebench {

inline double cpuSeconds()
{
    return benchsupport::processCpuSeconds();
}

// CPU time of the calling thread.
inline double threadCpuSeconds()
{
    timespec ts;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0)
        return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU time of this process's threads whose name starts with the prefix
// (the first field of /proc/self/task/<tid>/schedstat, in nanoseconds).
// Threads that ended before the call are not counted: measure between two
// calls while the same threads run.
inline double namedThreadsCpuSeconds(const std::string &prefix)
{
    double total = 0.0;
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return 0.0;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::ifstream comm(task + "/comm");
        if (!std::getline(comm, name) || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::ifstream stat(task + "/schedstat");
        unsigned long long ns = 0;
        if (stat >> ns)
            total += static_cast<double>(ns) / 1e9;
    }
    closedir(dir);
    return total;
}

// Nanoseconds of one memcpy of an I420 frame of the size.
inline double memcpyNs(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> from(width * height * 3 / 2, 7), to(from.size());
    const int rounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

} // namespace framebench
