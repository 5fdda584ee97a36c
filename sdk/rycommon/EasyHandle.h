#pragma once

#include <curl/curl.h>

namespace RYL {
namespace ryc {

// A libcurl easy handle with the header and resolve lists of its transfer,
// and, when it runs on a worker's connection cache, a name-lookup cache of
// its own; all freed when the object goes away. A worker runs its
// transfers one after the other on one handle, reset between them.
class EasyHandle
{
public:
    EasyHandle();
    ~EasyHandle();
    EasyHandle(const EasyHandle &) = delete;
    EasyHandle &operator=(const EasyHandle &) = delete;

    CURL *handle() const { return m_handle; }
    curl_slist *&headers() { return m_headers; }
    curl_slist *&resolve() { return m_resolve; }

    // Gives the transfer a cache of looked-up names (and of resolve-list
    // entries) that ends with it, as a handle run on its own has; false when
    // libcurl could not make one.
    bool useOwnNameCache();
    // Ends what the last transfer set: every option back to its default, the
    // lists freed and its cookies dropped. Kept for the next transfer: the
    // name-lookup cache and TLS sessions.
    void reset();

private:
    CURL *m_handle = nullptr;
    curl_slist *m_headers = nullptr;
    curl_slist *m_resolve = nullptr;
    CURLSH *m_names = nullptr;
};

} // namespace ryc
} // namespace RYL
