#pragma once

#include "rycommon/CookieJar.h"
#include "rycommon/EasyHandle.h"
#include "rycommon/HttpSettings.h"
#include "rycommon/IHttpClient.h"
#include "rycommon/private/ThreadPool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {

// The pooled libcurl client behind IHttpClient. A worker runs its transfers
// one after the other on one easy handle, which gives each of them its own
// options and nothing of the transfer before (EasyHandle::prepare), and
// keeps its open connections for the next one; a synchronous request has a
// handle and a connection of its own.
class HttpClient final : public IHttpClient
{
public:
    explicit HttpClient(int threadCount);
    ~HttpClient();

    void setCookieFile(const std::string &fileName) override;
    const std::string &getCookieFile() override;
    void setCaFile(std::string &&path) override;
    void setCaFile(const std::string &path) override;
    const std::string &getCaFile() override;
    int getReservedValue() override;
    void asyncRequest(const HttpRequest &request, const std::function<void(HttpResponse)> &completion) override;
    void setUseResolveList(int use) override;
    void setResolveList(const std::vector<std::string> &entries) override;
    void syncRequest(const HttpRequest &request, HttpResponse *response) override;
    void cancelRequests() override;

    // True when the calling thread is one of this client's workers.
    bool onWorkerThread() const { return m_pool.isWorkerThread(); }

    // "User-Agent: [osType=..][osVersion=..][deviceId=..][deviceInfo=CPU:..,Memory:..M]",
    // asked of the device once.
    static const std::string &userAgentLine();

private:
    // What one worker keeps between its transfers: its handle, with the
    // connections, looked-up names and TLS sessions of its transfers, made
    // anew when the route changes.
    struct Worker
    {
        std::unique_ptr<ryc::EasyHandle> easy;
        std::string route; // the route `easy` was made for
    };
    // The calling worker's state; null on any other thread.
    Worker *currentWorker() const;
    // The calling worker's handle for a transfer over `route`; null on any
    // other thread or when libcurl could not make one.
    ryc::EasyHandle *workerHandle(const std::string &route);
    // What a transfer reads of its request.
    struct RequestView
    {
        HTTP_METHOD_TYPE type = HTTP_NONE;
        const char *url = "";
        const char *body = nullptr; // null for an empty body
        size_t bodySize = 0;
        const std::vector<std::string> *headers = nullptr;
        int timeoutForRead = 0;
        int timeoutForConnect = 0;
        size_t maxResponseBytes = 0;
        bool sentOnce = false;
    };
    static RequestView viewOf(const HttpRequest &request);
    // An asynchronous request as its task keeps it until a worker takes it:
    // what its transfer reads, and no more.
    struct Order
    {
        explicit Order(const HttpRequest &request);
        RequestView view() const;

        HTTP_METHOD_TYPE type;
        std::string url;
        std::vector<char> body;
        std::vector<std::string> headers;
        int timeoutForRead;
        int timeoutForConnect;
        size_t maxResponseBytes;
        bool sentOnce;
    };
    // `epoch`: the cancel count when the request was made; a cancel since
    // ends the transfer. `settingsMark`: m_settings.mark() when the request
    // was made.
    void perform(const RequestView &request, HttpResponse *response, uint64_t epoch, uint64_t settingsMark);

    std::mutex m_cookieMutex;
    std::string m_cookieFile;
    ryc::CookieJar m_cookies;
    ryc::HttpSettings m_settings;
    std::mutex m_caMutex;
    std::string m_caFile;
    int m_reserved = 0;
    ThreadPool m_pool;
    // One per worker, by worker index; freed after the workers have ended.
    std::vector<std::unique_ptr<Worker>> m_workers;
    // Set from any thread while transfers run; read once per transfer.
    std::mutex m_resolveMutex;
    std::vector<std::string> m_resolveList;
    int m_useResolveList = 0;
    std::atomic<uint64_t> m_cancelEpoch{0};
};

} // namespace RYL
