#include "HttpClient.h"

#include "rycommon/UtilsOs.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace RYL {

// Where libcurl writes a body or the headers: at most `limit` bytes; more
// ends the transfer as failed.
struct BoundedSink
{
    std::vector<char> *buffer = nullptr;
    size_t limit = 0;
    bool exceeded = false;
};

namespace {
std::mutex g_clientsMutex;
int g_clients = 0;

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

constexpr const char *kCancelled = "request cancelled";
// Room made for the header lines before a transfer: libcurl hands them over
// one at a time, and a usual set of them then fits without regrowing.
constexpr size_t kHeaderRoom = 1024;

// What the progress callback of one transfer compares.
struct CancelWatch
{
    const std::atomic<uint64_t> *epoch;
    uint64_t started;
};

int abortWhenCancelled(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *watch = static_cast<const CancelWatch *>(data);
    return watch->epoch->load() != watch->started ? 1 : 0;
}

void failCancelled(HttpResponse *response)
{
    response->setResponseCode(-1);
    response->setSucceed(false);
    response->setErrorBuffer(kCancelled);
}

template <typename T>
bool set(CURL *handle, CURLoption option, T value)
{
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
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
    m_useResolveList = 0;
    const int workers = threadCount < 0 ? 0 : threadCount;
    for (int i = 0; i < workers; ++i)
        m_workers.push_back(std::make_unique<Worker>());
    m_pool.start(workers);
}

HttpClient::~HttpClient()
{
    m_pool.stop();
    // The workers have ended: their handles, then the connections they kept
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
    m_useResolveList = use;
}

void HttpClient::setResolveList(const std::vector<std::string> &entries)
{
    m_resolveList = entries;
}

const std::string &HttpClient::userAgentLine()
{
    static const std::string line = "User-Agent: [osType=" + UtilsOs::getSystem() + "]" + "[osVersion="
                                  + UtilsOs::getSystemVersion() + "]" + "[deviceId=" + UtilsOs::getMachineId()
                                  + "]" + "[deviceInfo=CPU:" + UtilsOs::getCPUName()
                                  + ",Memory:" + UtilsOs::getMemoryInfo() + "]";
    return line;
}

HttpClient::Worker *HttpClient::currentWorker() const
{
    const int index = m_pool.workerIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_workers.size())
        return nullptr;
    return m_workers[static_cast<size_t>(index)].get();
}

ryc::EasyHandle *HttpClient::workerHandle(const std::string &route, ryc::ConnectionCache *&connections)
{
    connections = nullptr;
    Worker *worker = currentWorker();
    if (!worker || !worker->connections.valid())
        return nullptr;
    if (!worker->easy || worker->route != route) {
        // A new route: nothing the handle looked up or was given (names,
        // TLS sessions) serves it. Its looked-up names stay its own.
        worker->easy.reset();
        auto easy = std::make_unique<ryc::EasyHandle>();
        if (!easy->useOwnNameCache())
            return nullptr;
        worker->easy = std::move(easy);
        worker->route = route;
    }
    connections = &worker->connections;
    return worker->easy.get();
}

bool HttpClient::setUp(ryc::EasyHandle &easy, const HttpRequest &request, const std::vector<std::string> &resolve,
                       const std::string &caFile, Sinks &sinks, char *errorBuffer)
{
    CURL *h = easy.handle();
    if (h == nullptr)
        return false;
    // The error buffer goes first so that it also holds the text of a
    // failing option below.
    if (!set(h, CURLOPT_ERRORBUFFER, errorBuffer))
        return false;
    if (!set(h, CURLOPT_NOSIGNAL, 1L) || !set(h, CURLOPT_ACCEPT_ENCODING, ""))
        return false;

    if (!set(h, CURLOPT_TIMEOUT, static_cast<long>(request.getTimeoutForRead()))
        || !set(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.getTimeoutForConnect())))
        return false;

    // TLS is always verified: the CA bundle given, else libcurl's default
    // (the system CA store).
    if (!set(h, CURLOPT_SSL_VERIFYPEER, 1L) || !set(h, CURLOPT_SSL_VERIFYHOST, 2L))
        return false;
    if (!caFile.empty() && !set(h, CURLOPT_CAINFO, caFile.c_str()))
        return false;

    if (!resolve.empty()) {
        for (const auto &entry : resolve)
            easy.resolve() = curl_slist_append(easy.resolve(), entry.c_str());
        if (!set(h, CURLOPT_RESOLVE, easy.resolve()))
            return false;
    }

    easy.headers() = curl_slist_append(easy.headers(), userAgentLine().c_str());
    for (const auto &line : request.getHeaders())
        easy.headers() = curl_slist_append(easy.headers(), line.c_str());
    if (!set(h, CURLOPT_HTTPHEADER, easy.headers()))
        return false;

    if (!set(h, CURLOPT_URL, request.getUrl()))
        return false;
    if (!set(h, CURLOPT_WRITEFUNCTION, writeBounded) || !set(h, CURLOPT_WRITEDATA, sinks.body)
        || !set(h, CURLOPT_HEADERFUNCTION, writeBounded) || !set(h, CURLOPT_HEADERDATA, sinks.header))
        return false;
    return true;
}

void HttpClient::cancelRequests()
{
    ++m_cancelEpoch;
}

void HttpClient::perform(const HttpRequest &request, HttpResponse *response, uint64_t epoch,
                         uint64_t settingsMark)
{
    const HTTP_METHOD_TYPE type = request.getRequestType();
    if (type != HTTP_GET && type != HTTP_POST)
        return;
    char errorBuffer[CURL_ERROR_SIZE];
    std::memset(errorBuffer, 0, sizeof(errorBuffer));
    bool succeed = false;
    long status = -1;
    const ryc::HttpSettings::Values settings = m_settings.current(settingsMark);
    BoundedSink body;
    body.buffer = response->getResponseData();
    body.limit = settings.maxResponseBytes;
    if (request.getMaxResponseBytes() > 0)
        body.limit = std::min(body.limit, request.getMaxResponseBytes());
    BoundedSink header;
    header.buffer = response->getResponseHeader();
    header.limit = body.limit;
    header.buffer->reserve(std::min(header.limit, header.buffer->size() + kHeaderRoom));
    Sinks sinks{&body, &header};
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
    if (m_useResolveList == 1)
        resolve = m_resolveList;
    std::string route;
    for (const auto &entry : resolve)
        route += entry + "\n";
    {
        // On a worker, the transfer runs on the worker's handle and
        // connection cache and may go over a connection that an earlier
        // transfer of the same worker left open; elsewhere on a handle of its
        // own.
        ryc::ConnectionCache *connections = nullptr;
        ryc::EasyHandle *worker = workerHandle(route, connections);
        std::unique_ptr<ryc::EasyHandle> own;
        if (!worker)
            own = std::make_unique<ryc::EasyHandle>();
        ryc::EasyHandle &easy = worker ? *worker : *own;
        bool ready = setUp(easy, request, resolve, caFile, sinks, errorBuffer);
        CURL *h = easy.handle();
        CancelWatch watch{&m_cancelEpoch, epoch};
        ready = ready && set(h, CURLOPT_NOPROGRESS, 0L) && set(h, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled)
             && set(h, CURLOPT_XFERINFODATA, static_cast<void *>(&watch));
        // The client's cookies, shared with its other transfers.
        std::string cookieFile;
        {
            std::lock_guard<std::mutex> lock(m_cookieMutex);
            cookieFile = m_cookieFile;
        }
        std::vector<std::string> givenCookies;
        ready = ready && (cookieFile.empty() || m_cookies.attach(h, cookieFile, givenCookies));
        if (ready && type == HTTP_GET) {
            ready = set(h, CURLOPT_FOLLOWLOCATION, 1L);
        } else if (ready) {
            // An empty body is given as "" so that libcurl never falls back
            // to reading the body from standard input.
            const char *body = request.getRequestData() ? request.getRequestData() : "";
            ready = set(h, CURLOPT_POST, 1L) && set(h, CURLOPT_POSTFIELDS, body)
                 && set(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.getRequestDataSize()));
        }
        if (ready && (connections ? connections->perform(h, route) : curl_easy_perform(h)) == CURLE_OK) {
            long code = 0;
            const CURLcode query = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
            if (query == CURLE_OK)
                status = code;
            if (query == CURLE_OK && code >= 200 && code <= 299)
                succeed = true;
            else
                std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(query));
        }
        if (ready && !cookieFile.empty())
            m_cookies.collect(h, cookieFile, givenCookies);
        // The worker's handle keeps nothing of this transfer's options (nor
        // pointers to its buffers) until the next one.
        if (worker)
            worker->reset();
    }
    response->setResponseCode(status);
    if (m_cancelEpoch.load() != epoch && !succeed) {
        failCancelled(response);
        return;
    }
    if (body.exceeded || header.exceeded) {
        // Nothing of an oversized response is kept.
        std::vector<char>().swap(*body.buffer);
        std::vector<char>().swap(*header.buffer);
        response->setSucceed(false);
        response->setErrorBuffer("response larger than " + std::to_string(body.limit) + " bytes");
        return;
    }
    response->setSucceed(succeed);
    if (!succeed)
        response->setErrorBuffer(std::string(errorBuffer, strnlen(errorBuffer, sizeof(errorBuffer))));
}

void HttpClient::syncRequest(const HttpRequest &request, HttpResponse *response)
{
    if (response != nullptr)
        perform(request, response, m_cancelEpoch.load(), m_settings.mark());
}

void HttpClient::asyncRequest(const HttpRequest &request, const std::function<void(HttpResponse)> &completion)
{
    const uint64_t epoch = m_cancelEpoch.load();
    const uint64_t settingsMark = m_settings.mark();
    // The request and the completion are copied once, into the task; the
    // response is handed on, not copied.
    m_pool.push([this, copy = request, done = completion, epoch, settingsMark] {
        const HTTP_METHOD_TYPE type = copy.getRequestType();
        if (type != HTTP_GET && type != HTTP_POST)
            return;
        HttpResponse response;
        if (m_cancelEpoch.load() != epoch)
            failCancelled(&response);
        else
            perform(copy, &response, epoch, settingsMark);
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
