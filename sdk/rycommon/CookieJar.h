#pragma once

#include "rycommon/FileStamp.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {
namespace ryc {

// The cookies of one HTTP client, one store for all of its transfers (which
// may run at the same time on different workers). The store is read from
// the cookie file on first use and again whenever the file changed on disk
// since it was last read or written; it is written back (mode 0600) when a
// transfer changed it. Cookies are kept as the lines of the cookie-file
// format, one per domain, path and name.
class CookieJar
{
public:
    CookieJar() = default;
    CookieJar(const CookieJar &) = delete;
    CookieJar &operator=(const CookieJar &) = delete;

    // Gives the transfer the store's cookies of `file`; the lines given are
    // kept in `given` for collect(). False when libcurl refused an option.
    bool attach(CURL *handle, const std::string &file, std::vector<std::string> &given);
    // Takes the cookies the transfer ended with into the store: new and
    // changed ones, and the removal of those it was given and dropped.
    void collect(CURL *handle, const std::string &file, const std::vector<std::string> &given);

private:
    // The domain (without the HTTP-only marker), path and name of a line;
    // empty for a line that is not a cookie.
    static std::string keyOf(const std::string &line);
    // Needs m_mutex.
    void loadIfChanged(const std::string &file);
    void save(const std::string &file);

    std::mutex m_mutex;
    std::string m_file;                         // the file the store belongs to
    FileStamp m_stamp;                          // of that file when last read or written
    std::map<std::string, std::string> m_lines; // by keyOf
};

} // namespace ryc
} // namespace RYL
