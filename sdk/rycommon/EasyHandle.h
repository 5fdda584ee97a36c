#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace RYL {
namespace ryc {

// Where libcurl writes a body or the header lines: at most `limit` bytes;
// more ends the transfer as failed.
struct BoundedSink
{
    std::vector<char> *buffer = nullptr;
    size_t limit = 0;
    bool exceeded = false;
};

// What the progress callback of a transfer compares: a cancel since the
// transfer was asked for ends it.
struct CancelWatch
{
    const std::atomic<uint64_t> *epoch = nullptr;
    uint64_t started = 0;
};

// What one transfer asks of the handle. The pointers are read during
// prepare() only, except `body`, which libcurl reads during the transfer.
struct TransferOptions
{
    const char *url = "";
    long timeoutSeconds = 0; // the whole transfer
    long connectTimeoutSeconds = 0;
    const std::string *caFile = nullptr;               // null or empty: the system's CA store
    const std::vector<std::string> *resolve = nullptr; // resolve-list entries; null for none
    const std::string *userAgentLine = nullptr;        // the first header line
    const std::vector<std::string> *headers = nullptr; // the lines after it; null for none
    bool post = false;                                 // else a GET, which follows redirects
    bool sentOnce = false;                             // a GET over a connection of its own
    const char *body = "";                             // of a POST
    long bodySize = 0;
};

// A libcurl easy handle with the header and resolve lists of its transfers;
// both freed when the object goes away, and with the handle the connections,
// looked-up names and TLS sessions that its transfers kept. A worker runs its
// transfers one after the other on one handle: prepare() gives each of them
// every option a transfer of the client uses, setting on the handle only
// those whose value differs from the transfer before, so that nothing one
// transfer was given reaches the next.
class EasyHandle
{
public:
    EasyHandle();
    ~EasyHandle();
    EasyHandle(const EasyHandle &) = delete;
    EasyHandle &operator=(const EasyHandle &) = delete;

    CURL *handle() const { return m_handle; }

    // Where the next transfer writes its body and header lines and what
    // ends it early: places of the handle's own that its options point at,
    // filled before each transfer.
    BoundedSink &body() { return m_body; }
    BoundedSink &header() { return m_header; }
    CancelWatch &watch() { return m_watch; }
    // libcurl's text of the last failure of prepare() or of the transfer
    // after it; empty when it wrote none.
    std::string errorText() const;
    // After a transfer that ended with `result`: true only when it provably
    // never reached the server (no connection made, no request byte sent).
    bool neverSent(CURLcode result) const;

    // Sets the handle up for a transfer as `options` asks. False when there
    // is no handle or libcurl refused an option; the next call then starts
    // from a handle reset in full. A new CA bundle also resets it in full.
    bool prepare(const TransferOptions &options);
    // Switches the cookie engine off, which drops the cookies a transfer was
    // given or received.
    void dropCookies();
    // After a transfer: the handle keeps no pointer to the transfer's
    // buffers (its body, its response).
    void finish();

private:
    enum class Method { Unknown, Get, GetOnce, Post };

    // Every option back to its default, the lists freed and what was set
    // forgotten; kept: the open connections, looked-up names and TLS
    // sessions.
    void resetInFull();
    // The options that are the same for every transfer of the handle.
    bool setFixed(const std::string &caFile);
    // The header or resolve list holding `first` (when not null) and then
    // `lines`, made anew and set only when it holds other lines.
    bool setList(CURLoption option, curl_slist *&list, const std::string *first, const std::vector<std::string> *lines);
    bool setMethod(const TransferOptions &options);

    CURL *m_handle = nullptr;
    curl_slist *m_headers = nullptr;
    curl_slist *m_resolve = nullptr;
    BoundedSink m_body;
    BoundedSink m_header;
    CancelWatch m_watch;
    char m_error[CURL_ERROR_SIZE] = {};

    // What the handle holds, valid while m_prepared is true.
    bool m_prepared = false;
    bool m_fresh = true; // no option set since the handle was made or reset
    std::string m_caFile;
    bool m_urlSet = false;
    std::string m_url;
    long m_timeout = 0;
    long m_connectTimeout = 0;
    Method m_method = Method::Unknown;
};

} // namespace ryc
} // namespace RYL
