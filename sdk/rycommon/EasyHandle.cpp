#include "rycommon/EasyHandle.h"

#include <algorithm>
#include <cstring>

namespace RYL {
namespace ryc {

namespace {
size_t writeBounded(char *data, size_t size, size_t count, void *target)
{
    const size_t bytes = size * count;
    auto *sink = static_cast<BoundedSink *>(target);
    if (bytes > sink->limit - std::min(sink->limit, sink->buffer->size())) {
        sink->exceeded = true;
        return 0; // libcurl ends the transfer with a write error
    }
    sink->buffer->insert(sink->buffer->end(), data, data + bytes);
    return bytes;
}

int abortWhenCancelled(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *watch = static_cast<const CancelWatch *>(data);
    return watch->epoch->load() != watch->started ? 1 : 0;
}

template <typename T>
bool set(CURL *handle, CURLoption option, T value)
{
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

// True when `list` holds `first` (unless null) and then `lines`, no more.
bool holds(const curl_slist *list, const std::string *first, const std::vector<std::string> *lines)
{
    if (first) {
        if (!list || first->compare(list->data) != 0)
            return false;
        list = list->next;
    }
    if (lines) {
        for (const std::string &line : *lines) {
            if (!list || line.compare(list->data) != 0)
                return false;
            list = list->next;
        }
    }
    return list == nullptr;
}
} // namespace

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

std::string EasyHandle::errorText() const
{
    return std::string(m_error, strnlen(m_error, sizeof(m_error)));
}

bool EasyHandle::neverSent(CURLcode result) const
{
    // Only failures of the connection itself: any later one (a send or a
    // receive that failed, an answer cut short or refused) may come after
    // the server read the request.
    switch (result) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_OPERATION_TIMEDOUT:
        break;
    default:
        return false;
    }
    // No request of the transfer went out, not even one before a redirect.
    long requestBytes = -1;
    if (!m_handle || curl_easy_getinfo(m_handle, CURLINFO_REQUEST_SIZE, &requestBytes) != CURLE_OK || requestBytes != 0)
        return false;
    if (result != CURLE_OPERATION_TIMEDOUT)
        return true;
    // A time-out proves it only when it came before a connection was made.
    curl_off_t connected = -1;
    return curl_easy_getinfo(m_handle, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK && connected == 0;
}

void EasyHandle::resetInFull()
{
    if (m_handle && !m_fresh) {
        // A reset keeps the cookies in memory, and the list of cookie files
        // that CURLOPT_COOKIEFILE appended to: switching the cookie engine
        // off first frees both.
        dropCookies();
        curl_easy_reset(m_handle);
    }
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    curl_slist_free_all(m_resolve);
    m_resolve = nullptr;
    m_prepared = false;
    m_fresh = true;
    m_caFile.clear();
    m_urlSet = false;
    m_url.clear();
    m_timeout = 0;
    m_connectTimeout = 0;
    m_method = Method::Unknown;
}

bool EasyHandle::setFixed(const std::string &caFile)
{
    m_fresh = false;
    CURL *h = m_handle;
    // The error buffer goes first so that it also holds the text of a
    // failing option below.
    if (!set(h, CURLOPT_ERRORBUFFER, m_error) || !set(h, CURLOPT_NOSIGNAL, 1L) || !set(h, CURLOPT_ACCEPT_ENCODING, ""))
        return false;
    // TLS is always verified: the CA bundle given, else libcurl's default
    // (the system CA store).
    if (!set(h, CURLOPT_SSL_VERIFYPEER, 1L) || !set(h, CURLOPT_SSL_VERIFYHOST, 2L))
        return false;
    if (!caFile.empty() && !set(h, CURLOPT_CAINFO, caFile.c_str()))
        return false;
    m_caFile = caFile;
    return set(h, CURLOPT_WRITEFUNCTION, writeBounded) && set(h, CURLOPT_WRITEDATA, static_cast<void *>(&m_body))
           && set(h, CURLOPT_HEADERFUNCTION, writeBounded) && set(h, CURLOPT_HEADERDATA, static_cast<void *>(&m_header))
           && set(h, CURLOPT_NOPROGRESS, 0L) && set(h, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled)
           && set(h, CURLOPT_XFERINFODATA, static_cast<void *>(&m_watch));
}

bool EasyHandle::setList(CURLoption option, curl_slist *&list, const std::string *first,
                         const std::vector<std::string> *lines)
{
    if (holds(list, first, lines))
        return true;
    curl_slist *made = nullptr;
    bool complete = true;
    auto append = [&made, &complete](const std::string &line) {
        curl_slist *longer = complete ? curl_slist_append(made, line.c_str()) : nullptr;
        if (longer)
            made = longer;
        else
            complete = false;
    };
    if (first)
        append(*first);
    if (lines)
        for (const std::string &line : *lines)
            append(line);
    // The handle is given the new list before the old one is freed.
    if (!complete || !set(m_handle, option, made)) {
        curl_slist_free_all(made);
        return false;
    }
    curl_slist_free_all(list);
    list = made;
    return true;
}

bool EasyHandle::setMethod(const TransferOptions &options)
{
    CURL *h = m_handle;
    if (options.post) {
        // Redirects of a POST are not followed. A POST goes over a connection
        // of its own, closed after it: libcurl sends a request once more when
        // a kept connection it went over gives nothing back, and the server
        // may have read it and acted on it. Only an idempotent request (a GET)
        // may be sent again.
        if (m_method != Method::Post
            && !(set(h, CURLOPT_POST, 1L) && set(h, CURLOPT_FOLLOWLOCATION, 0L) && set(h, CURLOPT_FRESH_CONNECT, 1L)
                 && set(h, CURLOPT_FORBID_REUSE, 1L)))
            return false;
        m_method = Method::Post;
        // An empty body is given as "" so that libcurl never falls back to
        // reading the body from standard input.
        return set(h, CURLOPT_POSTFIELDS, options.body ? options.body : "")
               && set(h, CURLOPT_POSTFIELDSIZE, options.bodySize);
    }
    // A GET that changes something goes, as a POST, over a connection of
    // its own.
    const Method method = options.sentOnce ? Method::GetOnce : Method::Get;
    const long own = options.sentOnce ? 1L : 0L;
    if (m_method != method) {
        // No body, and CURLOPT_HTTPGET last: giving CURLOPT_POSTFIELDS makes
        // the method a POST.
        if (!set(h, CURLOPT_POSTFIELDS, static_cast<const char *>(nullptr)) || !set(h, CURLOPT_POSTFIELDSIZE, -1L)
            || !set(h, CURLOPT_HTTPGET, 1L) || !set(h, CURLOPT_FOLLOWLOCATION, 1L)
            || !set(h, CURLOPT_FRESH_CONNECT, own) || !set(h, CURLOPT_FORBID_REUSE, own))
            return false;
        m_method = method;
    }
    return true;
}

bool EasyHandle::prepare(const TransferOptions &options)
{
    if (!m_handle)
        return false;
    std::memset(m_error, 0, sizeof(m_error));
    static const std::string kNone;
    const std::string &caFile = options.caFile ? *options.caFile : kNone;
    // A CA bundle is taken back only by a reset: libcurl's default cannot
    // be given again as an option.
    if (!m_prepared || caFile != m_caFile) {
        resetInFull();
        if (!setFixed(caFile))
            return false;
    }
    // Set again in full by the next call unless every option below is set.
    m_prepared = false;
    CURL *h = m_handle;
    if (options.timeoutSeconds != m_timeout) {
        if (!set(h, CURLOPT_TIMEOUT, options.timeoutSeconds))
            return false;
        m_timeout = options.timeoutSeconds;
    }
    if (options.connectTimeoutSeconds != m_connectTimeout) {
        if (!set(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds))
            return false;
        m_connectTimeout = options.connectTimeoutSeconds;
    }
    // The resolve list is handed over for every transfer, so that libcurl
    // applies its entries (additions and removals) anew each time.
    const bool resolve = options.resolve && !options.resolve->empty();
    if (!setList(CURLOPT_RESOLVE, m_resolve, nullptr, resolve ? options.resolve : nullptr)
        || (resolve && !set(h, CURLOPT_RESOLVE, m_resolve)))
        return false;
    if (!setList(CURLOPT_HTTPHEADER, m_headers, options.userAgentLine, options.headers))
        return false;
    if (!m_urlSet || m_url != options.url) {
        if (!set(h, CURLOPT_URL, options.url))
            return false;
        m_url = options.url;
        m_urlSet = true;
    }
    if (!setMethod(options))
        return false;
    m_prepared = true;
    return true;
}

void EasyHandle::dropCookies()
{
    if (m_handle)
        curl_easy_setopt(m_handle, CURLOPT_COOKIEFILE, static_cast<const char *>(nullptr));
}

void EasyHandle::finish()
{
    m_body = BoundedSink();
    m_header = BoundedSink();
    if (m_method == Method::Post && m_prepared) {
        // The body belonged to the request; the next POST gives its own.
        m_prepared = set(m_handle, CURLOPT_POSTFIELDS, "") && set(m_handle, CURLOPT_POSTFIELDSIZE, 0L);
    }
}

} // namespace ryc
} // namespace RYL
