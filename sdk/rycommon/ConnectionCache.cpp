#include "ConnectionCache.h"

namespace RYL {
namespace ryc {

ConnectionCache::ConnectionCache()
    : m_share(curl_share_init())
{
    if (m_share && curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
        curl_share_cleanup(m_share);
        m_share = nullptr;
    }
}

ConnectionCache::~ConnectionCache()
{
    if (m_share)
        curl_share_cleanup(m_share);
}

} // namespace ryc
} // namespace RYL
