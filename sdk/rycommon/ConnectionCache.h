#pragma once

#include <curl/curl.h>

namespace RYL {
namespace ryc {

// The connections that one worker thread keeps open between its transfers:
// a libcurl share of the connection cache that each new easy handle of that
// thread joins, so that a request to a server reached before goes over the
// open connection. Only its own thread uses it, so it takes no locks. Open
// connections are closed when the object goes away, which must come after
// every easy handle that joined it was cleaned up.
class ConnectionCache
{
public:
    ConnectionCache();
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache &) = delete;
    ConnectionCache &operator=(const ConnectionCache &) = delete;

    // Null when libcurl could not make the share: transfers then open their
    // own connections.
    CURLSH *share() const { return m_share; }

private:
    CURLSH *m_share = nullptr;
};

} // namespace ryc
} // namespace RYL
