/*
 * Reduces one stat call to a stamp, so that two states of a file can be compared without reading
 * its content.
 */
#include "rycommon/FileStamp.h"

#include <sys/stat.h>

namespace RYL {
namespace ryc {

FileStamp FileStamp::of(const std::string &file)
{
    FileStamp stamp;
    struct stat info;
    // On failure the stamp keeps its defaults, so two failed lookups compare equal.
    if (::stat(file.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    // Both parts in one count of nanoseconds: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

bool FileStamp::operator==(const FileStamp &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs;
}

} // namespace ryc
} // namespace RYL
