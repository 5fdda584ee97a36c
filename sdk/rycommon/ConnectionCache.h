#pragma once

#include <curl/curl.h>

#include <string>

namespace RYL {
namespace ryc {

// The connections that one worker thread keeps open between its transfers,
// and the loop that runs its transfers over them: a libcurl multi handle of
// that worker alone (so it takes no locks). The worker's easy handle brings
// its own name lookups (and TLS sessions), kept only while the route stays
// the same; libcurl reuses an open connection only for the same server with
// the same TLS settings, after checking that it is still alive.
// Connections carry over only between transfers with the same route (the
// resolve list in use, if any): a transfer with another route closes them.
// Open connections are closed when the object goes away, which must come
// after every easy handle it ran was cleaned up.
class ConnectionCache
{
public:
    ConnectionCache();
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache &) = delete;
    ConnectionCache &operator=(const ConnectionCache &) = delete;

    // False when libcurl could not make the multi handle: transfers then run
    // on their own with curl_easy_perform.
    bool valid() const { return m_multi != nullptr; }
    // Runs one transfer to its end, as curl_easy_perform does. `route` names
    // the pre-resolved addresses the transfer was given (empty for none). The handle
    // must have a name-lookup share of its own (EasyHandle::useOwnNameCache),
    // so that no looked-up name or resolve-list entry outlives the transfer.
    CURLcode perform(CURL *easy, const std::string &route);

private:
    static CURLM *makeMulti();

    CURLM *m_multi = nullptr;
    std::string m_route;
};

} // namespace ryc
} // namespace RYL
