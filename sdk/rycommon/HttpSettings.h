#pragma once

#include "rycommon/FileStamp.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace RYL {
namespace ryc {

// The [Http] values of "RyCommon.ini" that every transfer uses. The file is
// read again only when it changed on disk since it was read, or when it was
// changed so shortly before that read that a later change could keep the
// same stamp (file times advance in coarse steps).
//
// A transfer sees the file as it was at some moment after the transfer was
// asked for: one look at the file serves every transfer asked for before
// that look began, so that a burst of requests costs one look, not one each.
class HttpSettings
{
public:
    struct Values
    {
        size_t maxResponseBytes = 0; // [Http] MaxResponseBytes, else the built-in bound
        std::string caFile;          // [Http] CaFile
    };

    HttpSettings();

    // Taken when a transfer is asked for, and given to current() for it.
    uint64_t mark() const { return m_looksBegun.load(); }
    // The values as the file gave them at a moment after `since` was taken.
    Values current(uint64_t since);

private:
    static Values read(const std::string &file);

    const std::string m_file; // the running program's RyCommon.ini

    // Looks at the file begun so far; each is numbered by this count.
    std::atomic<uint64_t> m_looksBegun{0};
    std::mutex m_mutex;
    uint64_t m_lastLook = 0; // guarded by m_mutex: the latest look taken into the values
    bool m_read = false;     // guarded by m_mutex
    bool m_settled = false;  // guarded by m_mutex: the stamp tells of any later change
    FileStamp m_stamp;       // guarded by m_mutex
    Values m_values;         // guarded by m_mutex
};

} // namespace ryc
} // namespace RYL
