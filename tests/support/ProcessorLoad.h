#pragma once

// The load of the processors this run may use, as this run sees it: how
// busy those processors were (/proc/stat, the processors of the calling
// thread's affinity, as taskset sets it) times how long this process's
// threads waited to run for each moment they ran (/proc/self/task/*/schedstat).
// A run pinned to two idle processors of a busy machine measures about 1,
// whatever the machine's run queue; two processors shared with as many
// busy programs as this run has, about 2.

#include <dirent.h>
#include <sched.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace testsupport {

struct ProcessorLoadSample
{
    // Clock ticks of the usable processors since boot: busy, and in all.
    std::uint64_t busyTicks = 0;
    std::uint64_t allTicks = 0;
    // Nanoseconds this process's threads ran and waited to run, by thread.
    struct Thread
    {
        std::uint64_t runNs = 0;
        std::uint64_t waitNs = 0;
    };
    std::map<long, Thread> threads;
};

// The processors the calling thread may run on (its affinity), not those
// online; 0 where it cannot be read.
inline int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

// Reads the busy and total ticks of the usable processors into sample;
// false where /proc/stat or the affinity cannot be read.
inline bool readProcessorTicks(ProcessorLoadSample &sample)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return false;
    std::ifstream file("/proc/stat");
    std::string line;
    bool any = false;
    while (std::getline(file, line)) {
        // "cpuN user nice system idle iowait irq softirq steal guest guest_nice"
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        std::istringstream fields(line.substr(3));
        long cpu = -1;
        std::uint64_t value[8] = {};
        fields >> cpu;
        for (std::uint64_t &v : value)
            fields >> v;
        if (!fields || cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(static_cast<int>(cpu), &set))
            continue;
        const std::uint64_t idle = value[3] + value[4];
        const std::uint64_t busy = value[0] + value[1] + value[2] + value[5] + value[6] + value[7];
        sample.busyTicks += busy;
        sample.allTicks += busy + idle;
        any = true;
    }
    return any;
}

// Reads the run and wait times of this process's threads into sample;
// false where the kernel does not keep them.
inline bool readThreadTimes(ProcessorLoadSample &sample)
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    while (dirent *entry = readdir(tasks)) {
        char *end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        std::ifstream file(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        ProcessorLoadSample::Thread times;
        if (file >> times.runNs >> times.waitNs)
            sample.threads[tid] = times;
    }
    closedir(tasks);
    return !sample.threads.empty();
}

inline ProcessorLoadSample sampleProcessorLoad()
{
    ProcessorLoadSample sample;
    readProcessorTicks(sample);
    readThreadTimes(sample);
    return sample;
}

// The load between two samples, per usable processor: the share of their
// time the processors were busy, times (run + wait) / run of this process's
// threads (a thread that began after `before` counts whole, one that ended
// is left out). Where the processors' ticks did not move, or this process
// hardly ran, the part that cannot be told counts as 1.
inline double processorLoadBetween(const ProcessorLoadSample &before, const ProcessorLoadSample &after)
{
    double busyShare = 1;
    if (after.allTicks > before.allTicks && after.busyTicks >= before.busyTicks)
        busyShare = static_cast<double>(after.busyTicks - before.busyTicks)
                    / static_cast<double>(after.allTicks - before.allTicks);
    std::uint64_t ran = 0;
    std::uint64_t waited = 0;
    for (const auto &[tid, now] : after.threads) {
        const auto earlier = before.threads.find(tid);
        const ProcessorLoadSample::Thread then = earlier != before.threads.end() && earlier->second.runNs <= now.runNs
                                                         && earlier->second.waitNs <= now.waitNs
                                                     ? earlier->second
                                                     : ProcessorLoadSample::Thread{};
        ran += now.runNs - then.runNs;
        waited += now.waitNs - then.waitNs;
    }
    // Less than a millisecond of running says nothing of the queue.
    constexpr std::uint64_t kLeastRunNs = 1000000;
    const double contention = ran >= kLeastRunNs ? static_cast<double>(ran + waited) / static_cast<double>(ran) : 1.0;
    return busyShare * contention;
}

} // namespace testsupport
