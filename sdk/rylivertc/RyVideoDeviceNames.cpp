/*
 * Searches the directories under root for a device whose "name" file holds exactly the wanted
 * name, stopping at the first match or the device limit.
 */
#include "rylivertc/RyVideoDeviceNames.h"

#include <dirent.h>
#include <fstream>

namespace RYL {

namespace {
// Bounds on what is read from the device list.
constexpr int kMaxDevices = 1024;
constexpr std::streamsize kMaxNameBytes = 256;

std::string deviceName(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::string();
    std::string name(kMaxNameBytes, '\0');
    // A name shorter than the buffer leaves the stream in a failed state, yet gcount() still gives
    // the bytes read.
    in.read(&name[0], kMaxNameBytes);
    name.resize(static_cast<size_t>(in.gcount()));
    // A trailing newline would defeat the exact comparison in contains().
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
        name.pop_back();
    return name;
}
} // namespace

bool RyVideoDeviceNames::contains(const std::string &root, const std::string &name)
{
    // An unreadable name file gives an empty text, which an empty name would match.
    if (name.empty())
        return false;
    DIR *dir = ::opendir(root.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    int seen = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (++seen > kMaxDevices)
            break;
        if (deviceName(root + "/" + entry->d_name + "/name") == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace RYL
