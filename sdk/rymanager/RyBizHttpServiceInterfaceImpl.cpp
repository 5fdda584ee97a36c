/*
 * Carries the business requests over HTTP, from choosing a route to answering the callback.
 * sendRequest sends over a client pinned to the first resolved address or over the host name; the
 * on... handlers take each completion and either answer or let retryRequest move on. m_mutex
 * guards the clients and m_pendingMutex the requests that may be retried; the second may be taken
 * while holding the first, never the other way round. initHttpClient has to run before a request
 * can leave, and after releaseHttpClient requests are answered with a failure until it runs again.
 */
#include "rymanager/RyBizHttpServiceInterfaceImpl.h"

#include "rymanager/RyBizUrl.h"
#include "rymanager/RyJsonRead.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RyTraceRoute.h"

#include "rycommon/IHttpClient.h"
#include "rycommon/IRyCommonLog.h"
#include "rycommon/LogMask.h"
#include "rycommon/RyLogParams.h"

#include "rymanager/RyManagerHelpers.h"

#include <chrono>
#include <memory>
#include <thread>

namespace RYL {

namespace {
constexpr int kWorkers = 8;
// An HTTP-DNS answer is tried over its first few addresses only, each over a
// small client of its own; at most this many such clients exist at once
// (beyond them a request goes over the host name).
constexpr size_t kMaxAddresses = 4;
constexpr int kPinnedWorkers = 2;
// Pinned clients stay in the map until releaseHttpClient, so addresses that are no longer in use
// still count towards this limit.
constexpr size_t kMaxPinnedClients = 8;
constexpr const char *kMod = "http";
constexpr const char *kNoClient = "no http client";
// Largest API reply read (after decoding); a larger one is a failed request.
constexpr size_t kBizReplyLimit = 4u * 1024u * 1024u;
// Largest part of a reply body written to the log.
constexpr size_t kLoggedBodyLimit = 2048;

// Log lines in this file pass URLs and bodies through here before they are written, as queries can
// carry session values such as the token.
std::string masked(const std::string &text)
{
    return LogMask::maskText(text);
}

// The start of a masked body, marked when cut.
std::string loggedBody(const std::string &text)
{
    std::string body = masked(text);
    if (body.size() > kLoggedBodyLimit) {
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With a
        // three-byte character at offsets 2047 to 2049, byte 2048 is a continuation, so the cut
        // moves to 2047 and the whole character goes.
        size_t cut = kLoggedBodyLimit;
        while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        body.resize(cut);
        // Gives the size of the full unmasked text, not of the part that was kept.
        body += "...(" + std::to_string(text.size()) + " bytes)";
    }
    return body;
}
} // namespace

RyBizHttpServiceInterfaceImpl *RyBizHttpServiceInterfaceImpl::getInstance()
{
    // Kept until the process ends: the resolver threads and any HTTP worker
    // may still use it while other statics are destroyed.
    static RyBizHttpServiceInterfaceImpl *instance = new RyBizHttpServiceInterfaceImpl(RyBizSettings::fromIni());
    return instance;
}

// Starts the resolver and then blocks the constructing thread for startupWaitMs, which gives the
// first address lookup a chance to finish before the first request. It creates no HTTP client;
// that is left to initHttpClient.
RyBizHttpServiceInterfaceImpl::RyBizHttpServiceInterfaceImpl(const RyBizSettings &settings)
    : m_resolver(settings.dnsServer, settings.apiHost, settings.dnsAccount, settings.dnsSecret)
    , m_apiBase(settings.apiBase)
    , m_apiHost(settings.apiHost)
{
    m_apiPort = RyBizUrl::parse(m_apiBase).port;
    m_resolver.startThreads();
    if (settings.startupWaitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(settings.startupWaitMs));
    m_sessionId = m_resolver.sessionId();
    m_traceRunner = [this](const std::string &ip) { RyTraceRoute::start(ip, m_sessionId); };
}

RyBizHttpServiceInterfaceImpl::~RyBizHttpServiceInterfaceImpl()
{
    releaseHttpClient();
}

// Calling it again while a client exists changes nothing; after releaseHttpClient it makes a new
// one.
void RyBizHttpServiceInterfaceImpl::initHttpClient()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_client)
        m_client = getHttpClient(kWorkers);
}

// Takes the clients out of the members under the lock, so that new requests and retries find none,
// and only then cancels and destroys them.
void RyBizHttpServiceInterfaceImpl::releaseHttpClient()
{
    IHttpClient *client = nullptr;
    std::map<std::string, IHttpClient *> pinned;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
        m_client = nullptr;
        pinned.swap(m_pinned);
    }
    // Transfers under way are aborted and queued ones are not performed, so
    // that the clients end within about a second instead of after every
    // request's time-out. Outside the lock: the completions run now and may
    // retry, which takes the lock and finds no client.
    for (auto &entry : pinned)
        entry.second->cancelRequests();
    if (client)
        client->cancelRequests();
    // Destroyed only after all of them have been told to cancel, so that the aborts run side by
    // side instead of one client after another.
    for (auto &entry : pinned)
        destroyHttpClient(entry.second);
    destroyHttpClient(client);
}

std::string RyBizHttpServiceInterfaceImpl::urlOf(const std::string &pathAndQuery) const
{
    return m_apiBase + pathAndQuery;
}

// Returns the client whose resolve list sends the API host to this address, or the general client
// when the limit is reached. Callers compare the result with m_client to notice that second case.
IHttpClient *RyBizHttpServiceInterfaceImpl::pinnedClient(const std::string &address)
{
    const std::string entry = RyBizUrl::resolveEntry(m_apiHost, m_apiPort, address);
    auto found = m_pinned.find(entry);
    if (found != m_pinned.end())
        return found->second;
    if (m_pinned.size() >= kMaxPinnedClients)
        return m_client; // the URL keeps the host name: resolved as usual
    IHttpClient *client = getHttpClient(kPinnedWorkers);
    // A single entry, so that this client can reach the API host at this address only. The URL is
    // unchanged, so the Host header and the certificate check still use the name.
    client->setResolveList({entry});
    client->setUseResolveList(1);
    m_pinned.emplace(entry, client);
    return client;
}

// The client is looked up and used under m_mutex, so releaseHttpClient cannot destroy it in
// between. The completions may lock m_mutex again through retryRequest, so they must not run
// inside asyncRequest itself.
void RyBizHttpServiceInterfaceImpl::sendRequest(HttpRequest &request, const RyBizCallback &callback)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_client) {
        // Unlocked before answering because the callback may send another request, which would
        // lock the same mutex again.
        lock.unlock();
        Envelope envelope;
        envelope.message = kNoClient;
        deliver(callback, envelope);
        return;
    }
    // Set before the request is copied into the pending entry and the lambdas, so the retries keep
    // the same limit.
    request.setMaxResponseBytes(kBizReplyLimit);
    std::vector<std::string> addresses;
    const bool have = m_resolver.getIps(addresses);
    if (addresses.size() > kMaxAddresses)
        addresses.resize(kMaxAddresses);
    const std::string url = request.getUrl();
    // The pins cover the API host only; a URL for another host goes out over the general client.
    const bool ownHost = !m_apiHost.empty() && RyBizUrl::parse(url).host == m_apiHost;
    // Without a client pinned to the first address (all pinned clients are
    // taken) the request goes over the host name, as one without addresses.
    IHttpClient *pinned = have && !addresses.empty() && ownHost ? pinnedClient(addresses[0]) : nullptr;
    if (pinned && pinned != m_client) {
        std::string newUrl = url;
        // The rewritten URL is only for the log, to show which address was used. The request
        // itself keeps the host name.
        RyBizUrl::replaceAll(newUrl, m_apiHost, addresses[0]);
        writeLog(RyLogParams().add("MOD", kMod).add("requestUrl", masked(url)).add("requestnewUrl", masked(newUrl)));
        // Stored before sending, because a worker may finish the attempt at once and look the key
        // up for a retry.
        const int key = addPendingRequest(RyPendingRequest{addresses, request, callback});
        pinned->asyncRequest(request, [this, request, key, addresses, callback](HttpResponse response) {
            onFirstAttempt(response, request, true, key, addresses, callback);
        });
        return;
    }
    writeLog(RyLogParams()
                 .add("MOD", kMod)
                 .add("requestUrl", masked(url))
                 .add("INFO", "未使用IP，IP个数=" + std::to_string(addresses.size())));
    // No pending entry is made, so key 0, which addPendingRequest does not hand out, and the empty
    // address list go unused. A failure here is answered without a retry.
    m_client->asyncRequest(request, [this, request, callback](HttpResponse response) {
        onFirstAttempt(response, request, false, 0, {}, callback);
    });
}

// Sends a pending request again over the address at index, or over the host name when there is
// none. With two addresses, a failed first attempt asks for index 1; if that fails too, index 2 is
// past the end and the host name is tried. The entry stays in the map, as the next retry may need
// it.
int RyBizHttpServiceInterfaceImpl::retryRequest(int key, int index)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_client)
            return -100;
    }
    RyPendingRequest entry;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        const auto found = m_pending.find(key);
        if (found == m_pending.end())
            return -1;
        // Copied, so that m_pendingMutex is released before m_mutex is taken; sendRequest nests
        // the two in the opposite order.
        entry = found->second;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked again because the service may have been released while neither lock was held.
    if (!m_client)
        return -100;
    const RyBizCallback callback = entry.callback;
    const HttpRequest request = entry.request;
    // An address without a pinned client of its own would go over the host
    // name: the host name is the next and last attempt.
    if (index < 0 || index >= static_cast<int>(entry.addresses.size())
        || pinnedClient(entry.addresses[static_cast<size_t>(index)]) == m_client) {
        m_client->asyncRequest(request, [this, request, key, callback](HttpResponse response) {
            onHostNameAttempt(response, request, key, callback);
        });
        return 0;
    }
    const std::vector<std::string> addresses = entry.addresses;
    pinnedClient(addresses[index])
        ->asyncRequest(request, [this, request, key, index, addresses, callback](HttpResponse response) {
            onAddressRetry(response, request, key, index, addresses, callback);
        });
    return 0;
}

// Hands out positive keys only, since retryRequest uses the return value for its own codes and 0
// marks a request without an entry. A key still in use is skipped.
int RyBizHttpServiceInterfaceImpl::addPendingRequest(const RyPendingRequest &request)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    while (m_pending.count(m_nextKey) != 0 || m_nextKey <= 0)
        m_nextKey = m_nextKey <= 0 ? 1 : m_nextKey + 1;
    const int key = m_nextKey++;
    m_pending.emplace(key, request);
    return key;
}

void RyBizHttpServiceInterfaceImpl::removePendingRequest(int key)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending.erase(key);
}

size_t RyBizHttpServiceInterfaceImpl::pendingCount()
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_pending.size();
}

// Copies the runner under the lock and calls it outside, so a slow runner does not hold up
// setTraceRouteRunner or other failures.
void RyBizHttpServiceInterfaceImpl::startTraceRoute(const std::string &ip)
{
    std::function<void(const std::string &)> runner;
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        runner = m_traceRunner;
    }
    if (runner)
        runner(ip);
}

void RyBizHttpServiceInterfaceImpl::setTraceRouteRunner(std::function<void(const std::string &)> runner)
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    m_traceRunner = std::move(runner);
}

RyBizHttpServiceInterfaceImpl::Envelope RyBizHttpServiceInterfaceImpl::parseEnvelope(const HttpResponse &response)
{
    return RyBizEnvelope::read(response.responseDataAsString());
}

// Describes a transfer that failed before there was an envelope to read: the code is the HTTP
// response code as text, and the data stays null.
RyBizHttpServiceInterfaceImpl::Envelope RyBizHttpServiceInterfaceImpl::failureEnvelope(const HttpResponse &response)
{
    Envelope envelope;
    envelope.code = std::to_string(response.getResponseCode());
    envelope.message = response.gerErrorBuffer();
    return envelope;
}

void RyBizHttpServiceInterfaceImpl::deliver(const RyBizCallback &callback, Envelope &envelope)
{
    if (callback)
        callback(envelope.data, envelope.success, envelope.code, envelope.message);
}

void RyBizHttpServiceInterfaceImpl::logFirstAttempt(const HttpRequest &request, const HttpResponse &response,
                                                    const Envelope &envelope)
{
    const std::string url = masked(request.getUrl());
    RyLogParams record;
    record.add("requestMethod", static_cast<int>(request.getRequestType()))
        .add("requestUrl", url)
        .add("requestBody", url)
        .add("MOD", kMod);
    if (response.isSucceed()) {
        // Masked and cut first, with the quotes still in place, and stripped of them afterwards.
        std::string body = loggedBody(response.responseDataAsString());
        RyBizUrl::replaceAll(body, "\"", "");
        record.add("EV", "success").add("responseData", body);
    } else {
        record.add("EV", "fail").add("errCode", envelope.code).add("errMsg", envelope.message);
    }
    writeLog(record);
    if (auto *log = getRyCommonLogInstance())
        log->reportKeyValueLog(record, 3);
}

void RyBizHttpServiceInterfaceImpl::logFailure(const HttpRequest &request, const Envelope &envelope)
{
    writeLog(RyLogParams()
                 .add("MOD", kMod)
                 .add("requestUrl", masked(request.getUrl()))
                 .add("errCode", envelope.code)
                 .add("errMsg", envelope.message));
}

bool RyBizHttpServiceInterfaceImpl::mayTryAgain(const HttpRequest &request, const HttpResponse &response)
{
    return !request.isSentOnce() || response.wasNeverSent();
}

// Completes the first attempt on either route. With useAddress false there is no pending entry,
// and the outcome is answered directly.
void RyBizHttpServiceInterfaceImpl::onFirstAttempt(const HttpResponse &response, const HttpRequest &request,
                                                   bool useAddress, int key, const std::vector<std::string> &addresses,
                                                   const RyBizCallback &callback)
{
    if (response.isSucceed()) {
        if (useAddress)
            removePendingRequest(key);
        Envelope envelope = parseEnvelope(response);
        logFirstAttempt(request, response, envelope);
        deliver(callback, envelope);
        return;
    }
    Envelope envelope = failureEnvelope(response);
    logFirstAttempt(request, response, envelope);
    if (useAddress) {
        // Index 0 has just failed, so the next is 1. A request that must not be repeated gets -1,
        // which still starts the route diagnostic but ends in an answer.
        const int next = mayTryAgain(request, response) ? retryRequest(key, 1) : -1;
        // Once the service is released (-100) nothing more is diagnosed.
        if (next != -100)
            startTraceRoute(addresses[0]);
        // The retry now owes the caller the answer; delivering here as well would answer twice.
        if (next >= 0)
            return;
        removePendingRequest(key);
    }
    deliver(callback, envelope);
}

// Completes an attempt over the second or a later address. Either the next attempt takes over, or
// the entry is removed and this failure is delivered.
void RyBizHttpServiceInterfaceImpl::onAddressRetry(const HttpResponse &response, const HttpRequest &request, int key,
                                                   int index, const std::vector<std::string> &addresses,
                                                   const RyBizCallback &callback)
{
    if (response.isSucceed()) {
        removePendingRequest(key);
        Envelope envelope = parseEnvelope(response);
        deliver(callback, envelope);
        return;
    }
    Envelope envelope = failureEnvelope(response);
    logFailure(request, envelope);
    const int next = mayTryAgain(request, response) ? retryRequest(key, index + 1) : -1;
    if (next != -100)
        startTraceRoute(addresses[index]);
    if (next < 0) {
        removePendingRequest(key);
        deliver(callback, envelope);
    }
}

// The last attempt for a request with addresses: the entry goes first, whatever the outcome, and
// the caller is answered without another retry.
void RyBizHttpServiceInterfaceImpl::onHostNameAttempt(const HttpResponse &response, const HttpRequest &request, int key,
                                                      const RyBizCallback &callback)
{
    removePendingRequest(key);
    Envelope envelope;
    if (response.isSucceed()) {
        envelope = parseEnvelope(response);
    } else {
        envelope = failureEnvelope(response);
        logFailure(request, envelope);
    }
    deliver(callback, envelope);
}

// One attempt over the general client, without pinning, retries or an envelope. The bool tells
// whether the transfer succeeded, not whether the body was JSON: a page of plain text arrives as a
// null value with true. The return value is 0 in either case, so the outcome is known only from
// the callback.
int RyBizHttpServiceInterfaceImpl::requestUrl(const char *url, const std::function<void(Json::Value, bool)> &callback)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_client) {
        lock.unlock();
        if (callback)
            callback(Json::Value(), false);
        return 0;
    }
    HttpRequest request;
    request.setUrl(std::string(url ? url : ""), true);
    request.setRequestType(HTTP_GET);
    m_client->asyncRequest(request, [callback](HttpResponse response) {
        Json::Value value;
        if (response.isSucceed()) {
            const std::string body = response.responseDataAsString();
            // Parsing may leave part of a value behind, so it is reset to null.
            if (!parseJsonText(body.data(), body.data() + body.size(), value))
                value = Json::Value();
        }
        if (callback)
            callback(value, response.isSucceed());
    });
    return 0;
}

} // namespace RYL
