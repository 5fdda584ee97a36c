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
    curl_slist_free_all(m_headers);
    curl_slist_free_all(m_resolve);
}

} // namespace ryc
} // namespace RYL
