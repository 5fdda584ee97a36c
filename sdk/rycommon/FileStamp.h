#pragma once

#include <string>
#include <sys/types.h>

namespace RYL {
namespace ryc {

// What tells whether a file changed on disk: its identity, size and last
// change time (equal stamps: most likely the same content).
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;

    // The stamp of `file` now; `exists` false when it cannot be read.
    static FileStamp of(const std::string &file);
    bool operator==(const FileStamp &other) const;
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

} // namespace ryc
} // namespace RYL
