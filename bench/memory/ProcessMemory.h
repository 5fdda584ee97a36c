#pragma once

#include <sys/types.h>

// The resident size of another process, read from /proc/<pid>/status, in
// megabytes (MiB); negative when the process is gone.
struct ProcessMemory
{
    double residentMb = -1;  // VmRSS: resident now
    double peakMb = -1;      // VmHWM: the largest resident size so far
    double anonymousMb = -1; // RssAnon: of it, the heap and other memory of no file
    double fileMb = -1;      // RssFile: of it, pages of mapped files (libraries, resources)

    static ProcessMemory of(pid_t pid);
    bool valid() const { return residentMb >= 0 && peakMb >= 0; }
};
