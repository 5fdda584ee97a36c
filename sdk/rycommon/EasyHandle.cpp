#include "EasyHandle.h"

namespace RYL {
namespace ryc {

EasyHandle::EasyHandle()
    : m_handle(curl_easy_init())
{
}

EasyHandle::~EasyHandle()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
    // After the handle: a share is freed only once no handle uses it.
    if (m_names)
        curl_share_cleanup(m_names);
    curl_slist_free_all(m_headers);
    curl_slist_free_all(m_resolve);
}

void EasyHandle::reset()
{
    if (m_handle) {
        // A reset keeps the cookies in memory, and forgets (without freeing)
        // the list of cookie files that CURLOPT_COOKIEFILE appended to:
        // switching the cookie engine off first frees both, so that each
        // transfer is given the client's cookies anew and leaves nothing.
        curl_easy_setopt(m_handle, CURLOPT_COOKIEFILE, static_cast<const char *>(nullptr));
        curl_easy_reset(m_handle);
    }
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    curl_slist_free_all(m_resolve);
    m_resolve = nullptr;
}

bool EasyHandle::useOwnNameCache()
{
    if (!m_handle || m_names)
        return false;
    m_names = curl_share_init();
    if (!m_names)
        return false;
    return curl_share_setopt(m_names, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK
        && curl_easy_setopt(m_handle, CURLOPT_SHARE, m_names) == CURLE_OK;
}

} // namespace ryc
} // namespace RYL
