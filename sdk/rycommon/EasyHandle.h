#pragma once

#include <curl/curl.h>

namespace RYL {
namespace ryc {

// One libcurl transfer: the easy handle with its header and resolve lists,
// all freed when the object goes away.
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

private:
    CURL *m_handle = nullptr;
    curl_slist *m_headers = nullptr;
    curl_slist *m_resolve = nullptr;
};

} // namespace ryc
} // namespace RYL
