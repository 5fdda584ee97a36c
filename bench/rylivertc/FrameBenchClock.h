#pragma once

// What the frame benchmarks measure against: the process's CPU time, and
// one plain copy of a frame.

#include "ProcessCpu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace framebench {

inline double cpuSeconds()
{
    return benchsupport::processCpuSeconds();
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
