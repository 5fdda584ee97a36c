#include "ConnectionCache.h"

namespace RYL {
namespace ryc {

namespace {
// As many idle connections as a handle of its own would keep.
constexpr long kMaxConnections = 5;
} // namespace

ConnectionCache::ConnectionCache()
    : m_multi(makeMulti())
{
}

CURLM *ConnectionCache::makeMulti()
{
    CURLM *multi = curl_multi_init();
    if (multi && curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMaxConnections) != CURLM_OK) {
        curl_multi_cleanup(multi);
        multi = nullptr;
    }
    return multi;
}

ConnectionCache::~ConnectionCache()
{
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

CURLcode ConnectionCache::perform(CURL *easy, const std::string &route)
{
    if (m_multi && route != m_route) {
        // The open connections were made for other addresses: closed.
        curl_multi_cleanup(m_multi);
        m_multi = makeMulti();
    }
    m_route = route;
    if (!m_multi)
        return curl_easy_perform(easy);
    const CURLMcode added = curl_multi_add_handle(m_multi, easy);
    if (added != CURLM_OK)
        return added == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
    // The loop of curl_easy_perform: wait for activity (at most a second at a
    // time; the transfer's own time-outs end it), then drive the transfer.
    CURLcode result = CURLE_OK;
    CURLMcode code = CURLM_OK;
    bool done = false;
    while (!done && code == CURLM_OK) {
        int running = 0;
        code = curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        if (code == CURLM_OK)
            code = curl_multi_perform(m_multi, &running);
        if (code == CURLM_OK && running == 0) {
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
        }
    }
    if (code != CURLM_OK)
        result = code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
    curl_multi_remove_handle(m_multi, easy);
    return result;
}

} // namespace ryc
} // namespace RYL
