/*
 * Takes a snapshot of a process's memory by scanning its status text line by line and converting
 * the kB figures to MiB. A figure whose line is not found keeps its -1, which is how valid() can
 * tell.
 */
#include "ProcessMemory.h"

#include <cstdio>
#include <cstring>
#include <string>

ProcessMemory ProcessMemory::of(pid_t pid)
{
    ProcessMemory memory;
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *status = std::fopen(path.c_str(), "r");
    if (!status)
        return memory;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        // The result is 1 only when the label matches and a number follows; 2048 kB becomes 2.0.
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            memory.residentMb = double(kb) / 1024.0;
        else if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            memory.peakMb = double(kb) / 1024.0;
        else if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1)
            memory.anonymousMb = double(kb) / 1024.0;
        else if (std::sscanf(line, "RssFile: %ld kB", &kb) == 1)
            memory.fileMb = double(kb) / 1024.0;
    }
    std::fclose(status);
    return memory;
}
