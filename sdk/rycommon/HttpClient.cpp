#include "rycommon/HttpClient.h"

#include "rycommon/UtilsOs.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace RYL {

namespace {
std::mutex g_clientsMutex;
int g_clients = 0;

constexpr const char *kCancelled = "request cancelled";
// Room made for the header lines before a transfer: libcurl hands them over
// one at a time, and a usual set of them then fits without regrowing.
constexpr size_t kHeaderRoom = 1024;

void failCancelled(HttpResponse *response)
{
    response->setResponseCode(-1);
    response->setSucceed(false);
    response->setErrorBuffer(kCancelled);
}

} // namespace

HttpClient::HttpClient(int threadCount)
    : m_pool("ThreadPool")
{
    {
        std::lock_guard<std::mutex> lock(g_clientsMutex);
        if (g_clients == 0)
            curl_global_init(CURL_GLOBAL_ALL);
        ++g_clients;
    }
    const int workers = threadCount < 0 ? 0 : threadCount;
    for (int i = 0; i < workers; ++i)
        m_workers.push_back(std::make_unique<Worker>());
    m_pool.start(workers);
}

HttpClient::~HttpClient()
{
    m_pool.stop();
    // The workers have ended: their handles, with the connections they kept
    // open, are cleaned up before the library's global clean-up.
    m_workers.clear();
    std::lock_guard<std::mutex> lock(g_clientsMutex);
    if (g_clients > 0 && --g_clients == 0)
        curl_global_cleanup();
}

void HttpClient::setCookieFile(const std::string &fileName)
{
    std::lock_guard<std::mutex> lock(m_cookieMutex);
    m_cookieFile = fileName.empty() ? std::string("cookieFile.txt") : fileName;
}

const std::string &HttpClient::getCookieFile()
{
    std::lock_guard<std::mutex> lock(m_cookieMutex);
    return m_cookieFile;
}

void HttpClient::setCaFile(std::string &&path)
{
    std::lock_guard<std::mutex> lock(m_caMutex);
    m_caFile = std::move(path);
}

void HttpClient::setCaFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_caMutex);
    m_caFile = path;
}

const std::string &HttpClient::getCaFile()
{
    std::lock_guard<std::mutex> lock(m_caMutex);
    return m_caFile;
}

int HttpClient::getReservedValue()
{
    return m_reserved;
}

void HttpClient::setUseResolveList(int use)
{
    std::lock_guard<std::mutex> lock(m_resolveMutex);
    m_useResolveList = use;
}

void HttpClient::setResolveList(const std::vector<std::string> &entries)
{
    std::lock_guard<std::mutex> lock(m_resolveMutex);
    m_resolveList = entries;
}

const std::string &HttpClient::userAgentLine()
{
    static const std::string line = "User-Agent: [osType=" + UtilsOs::getSystem() + "]" + "[osVersion="
                                    + UtilsOs::getSystemVersion() + "]" + "[deviceId=" + UtilsOs::getMachineId() + "]"
                                    + "[deviceInfo=CPU:" + UtilsOs::getCPUName() + ",Memory:" + UtilsOs::getMemoryInfo()
                                    + "]";
    return line;
}

HttpClient::Worker *HttpClient::currentWorker() const
{
    const int index = m_pool.workerIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_workers.size())
        return nullptr;
    return m_workers[static_cast<size_t>(index)].get();
}

ryc::EasyHandle *HttpClient::workerHandle(const std::string &route)
{
    Worker *worker = currentWorker();
    if (!worker)
        return nullptr;
    if (!worker->easy || worker->route != route) {
        // A new route: nothing the handle looked up, was given or opened
        // (names, TLS sessions, connections) serves it; all of it ends with
        // the old handle.
        worker->easy.reset();
        auto easy = std::make_unique<ryc::EasyHandle>();
        if (!easy->handle())
            return nullptr;
        worker->easy = std::move(easy);
        worker->route = route;
    }
    return worker->easy.get();
}

void HttpClient::cancelRequests()
{
    ++m_cancelEpoch;
}

HttpClient::RequestView HttpClient::viewOf(const HttpRequest &request)
{
    RequestView view;
    view.type = request.getRequestType();
    view.url = request.getUrl();
    view.body = request.getRequestData();
    view.bodySize = request.getRequestDataSize();
    view.headers = &request.getHeaders();
    view.timeoutForRead = request.getTimeoutForRead();
    view.timeoutForConnect = request.getTimeoutForConnect();
    view.maxResponseBytes = request.getMaxResponseBytes();
    view.sentOnce = request.isSentOnce();
    return view;
}

HttpClient::Order::Order(const HttpRequest &request)
    : type(request.getRequestType())
    , url(request.getUrl())
    , headers(request.getHeaders())
    , timeoutForRead(request.getTimeoutForRead())
    , timeoutForConnect(request.getTimeoutForConnect())
    , maxResponseBytes(request.getMaxResponseBytes())
    , sentOnce(request.isSentOnce())
{
    if (const char *data = request.getRequestData())
        body.assign(data, data + request.getRequestDataSize());
}

HttpClient::RequestView HttpClient::Order::view() const
{
    RequestView view;
    view.type = type;
    view.url = url.c_str();
    view.body = body.empty() ? nullptr : body.data();
    view.bodySize = body.size();
    view.headers = &headers;
    view.timeoutForRead = timeoutForRead;
    view.timeoutForConnect = timeoutForConnect;
    view.maxResponseBytes = maxResponseBytes;
    view.sentOnce = sentOnce;
    return view;
}

void HttpClient::perform(const RequestView &request, HttpResponse *response, uint64_t epoch, uint64_t settingsMark)
{
    const HTTP_METHOD_TYPE type = request.type;
    if (type != HTTP_GET && type != HTTP_POST)
        return;
    bool succeed = false;
    long status = -1;
    const ryc::HttpSettings::Values settings = m_settings.current(settingsMark);
    size_t limit = settings.maxResponseBytes;
    if (request.maxResponseBytes > 0)
        limit = std::min(limit, request.maxResponseBytes);
    // The client's CA bundle, else the configured one.
    std::string caFile;
    {
        std::lock_guard<std::mutex> lock(m_caMutex);
        caFile = m_caFile;
    }
    if (caFile.empty())
        caFile = settings.caFile;
    // The route: the resolve list in use (one entry a line), empty when none.
    std::vector<std::string> resolve;
    {
        std::lock_guard<std::mutex> lock(m_resolveMutex);
        if (m_useResolveList == 1)
            resolve = m_resolveList;
    }
    std::string route;
    for (const auto &entry : resolve)
        route += entry + "\n";

    ryc::TransferOptions options;
    options.url = request.url;
    options.timeoutSeconds = static_cast<long>(request.timeoutForRead);
    options.connectTimeoutSeconds = static_cast<long>(request.timeoutForConnect);
    options.caFile = &caFile;
    options.resolve = &resolve;
    options.userAgentLine = &userAgentLine();
    options.headers = request.headers;
    options.post = type == HTTP_POST;
    options.sentOnce = request.sentOnce;
    options.body = request.body;
    options.bodySize = static_cast<long>(request.bodySize);

    // On a worker, the transfer runs on the worker's handle and may go over
    // a connection that an earlier transfer of the same worker left open;
    // elsewhere on a handle of its own.
    ryc::EasyHandle *worker = workerHandle(route);
    std::unique_ptr<ryc::EasyHandle> own;
    if (!worker)
        own = std::make_unique<ryc::EasyHandle>();
    ryc::EasyHandle &easy = worker ? *worker : *own;
    ryc::BoundedSink &body = easy.body();
    body = ryc::BoundedSink{response->getResponseData(), limit, false};
    ryc::BoundedSink &header = easy.header();
    header = ryc::BoundedSink{response->getResponseHeader(), limit, false};
    header.buffer->reserve(std::min(header.limit, header.buffer->size() + kHeaderRoom));
    easy.watch() = ryc::CancelWatch{&m_cancelEpoch, epoch};
    bool ready = easy.prepare(options);
    CURL *h = easy.handle();
    // The client's cookies, shared with its other transfers.
    std::string cookieFile;
    {
        std::lock_guard<std::mutex> lock(m_cookieMutex);
        cookieFile = m_cookieFile;
    }
    std::vector<std::string> givenCookies;
    const bool cookies = ready && !cookieFile.empty();
    if (cookies)
        ready = m_cookies.attach(h, cookieFile, givenCookies);
    const CURLcode result = ready ? curl_easy_perform(h) : CURLE_FAILED_INIT;
    if (ready && result == CURLE_OK) {
        long code = 0;
        const CURLcode query = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        if (query == CURLE_OK)
            status = code;
        if (query == CURLE_OK && code >= 200 && code <= 299)
            succeed = true;
        else
            std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(query));
    }
    if (ready && cookies)
        m_cookies.collect(h, cookieFile, givenCookies);
    // The worker's handle keeps no cookie of this transfer, nor a pointer to
    // its buffers, until the next one.
    if (cookies)
        easy.dropCookies();
    const bool exceeded = body.exceeded || header.exceeded;
    const std::string errorText = succeed ? std::string() : easy.errorText();
    // A transfer that was never performed never left either.
    const bool neverSent = !ready || (result != CURLE_OK && easy.neverSent(result));
    easy.finish();

    response->setResponseCode(status);
    response->setNeverSent(neverSent);
    if (m_cancelEpoch.load() != epoch && !succeed) {
        failCancelled(response);
        return;
    }
    if (exceeded) {
        // Nothing of an oversized response is kept.
        std::vector<char>().swap(*response->getResponseData());
        std::vector<char>().swap(*response->getResponseHeader());
        response->setSucceed(false);
        response->setErrorBuffer("response larger than " + std::to_string(limit) + " bytes");
        return;
    }
    response->setSucceed(succeed);
    if (!succeed)
        response->setErrorBuffer(errorText);
}

void HttpClient::syncRequest(const HttpRequest &request, HttpResponse *response)
{
    if (response != nullptr)
        perform(viewOf(request), response, m_cancelEpoch.load(), m_settings.mark());
}

void HttpClient::asyncRequest(const HttpRequest &request, const std::function<void(HttpResponse)> &completion)
{
    const uint64_t epoch = m_cancelEpoch.load();
    const uint64_t settingsMark = m_settings.mark();
    // What the transfer reads of the request, and the completion, are copied
    // once, into the task; the response is handed on, not copied.
    m_pool.push([this, order = Order(request), done = completion, epoch, settingsMark] {
        if (order.type != HTTP_GET && order.type != HTTP_POST)
            return;
        HttpResponse response;
        if (m_cancelEpoch.load() != epoch)
            failCancelled(&response);
        else
            perform(order.view(), &response, epoch, settingsMark);
        if (done)
            done(std::move(response));
    });
}

namespace {
// Frees the clients destroyed from one of their own completions, on one
// thread of the library's. The thread ends when the library is unloaded or
// the process exits, after it has freed every client handed to it (each
// finishing its queued requests and completions first).
class ClientReaper
{
public:
    static ClientReaper &instance()
    {
        static ClientReaper reaper;
        return reaper;
    }

    // False once the reaper has ended: the process is exiting.
    bool take(HttpClient *client)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ended)
            return false;
        m_clients.push_back(client);
        m_wake.notify_one();
        return true;
    }

    ~ClientReaper()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
            m_wake.notify_one();
        }
        m_thread.join();
    }

private:
    ClientReaper()
        : m_thread([this] { run(); })
    {
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ending || !m_clients.empty(); });
            if (m_clients.empty()) {
                m_ended = true;
                return;
            }
            std::vector<HttpClient *> batch;
            batch.swap(m_clients);
            lock.unlock();
            for (HttpClient *client : batch)
                delete client;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<HttpClient *> m_clients; // guarded by m_mutex
    bool m_ending = false;               // guarded by m_mutex
    bool m_ended = false;                // guarded by m_mutex
    std::thread m_thread;
};
} // namespace

} // namespace RYL

RYL::IHttpClient *getHttpClient(int threadCount)
{
    return new RYL::HttpClient(threadCount);
}

void destroyHttpClient(RYL::IHttpClient *client)
{
    if (client == nullptr)
        return;
    auto *impl = static_cast<RYL::HttpClient *>(client);
    if (impl->onWorkerThread()) {
        // A worker cannot join itself: the client is stopped and freed by
        // the library's reaper once this completion has returned. While the
        // process exits (the reaper has ended) it is left to the system.
        RYL::ClientReaper::instance().take(impl);
        return;
    }
    delete impl;
}
