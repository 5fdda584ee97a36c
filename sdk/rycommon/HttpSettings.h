#pragma once

#include "FileStamp.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace RYL {
namespace ryc {

// The [Http] values of "RyCommon.ini" that every transfer uses. The file is
// read again only when it changed on disk since it was read, or when it was
// changed so shortly before that read that a later change could keep the
// same stamp (file times advance in coarse steps).
class HttpSettings
{
public:
    struct Values
    {
        size_t maxResponseBytes = 0; // [Http] MaxResponseBytes, else the built-in bound
        std::string caFile;          // [Http] CaFile
    };

    HttpSettings();

    // The values as the file gives them now.
    Values current();

private:
    static Values read(const std::string &file);

    const std::string m_file; // the running program's RyCommon.ini

    std::mutex m_mutex;
    bool m_read = false;    // guarded by m_mutex
    bool m_settled = false; // guarded by m_mutex: the stamp tells of any later change
    FileStamp m_stamp;      // guarded by m_mutex
    Values m_values;        // guarded by m_mutex
};

} // namespace ryc
} // namespace RYL
