#pragma once

#include "CookieJar.h"
#include "rycommon/IHttpClient.h"
#include "rycommon/ThreadPool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {

namespace ryc {
class ConnectionCache;
class EasyHandle;
}
struct BoundedSink;

// The pooled libcurl client behind IHttpClient. Every transfer has an easy
// handle of its own; the transfers of one worker share that worker's open
// connections, while a synchronous request opens its own.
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
    void asyncRequest(const HttpRequest &request,
                      const std::function<void(HttpResponse)> &completion) override;
    void setUseResolveList(int use) override;
    void setResolveList(const std::vector<std::string> &entries) override;
    void syncRequest(const HttpRequest &request, HttpResponse *response) override;
    void cancelRequests() override;

    // True when the calling thread is one of this client's workers.
    bool onWorkerThread() const { return m_pool.isWorkerThread(); }

    // "User-Agent: [osType=..][osVersion=..][deviceId=..][deviceInfo=CPU:..,Memory:..M]"
    static std::string userAgentLine();

private:
    // Where one transfer writes its body and headers.
    struct Sinks
    {
        BoundedSink *body;
        BoundedSink *header;
    };
    // Sets the transfer up; `route` becomes the resolve list it was given
    // (one entry a line), empty when none.
    bool setUp(ryc::EasyHandle &easy, const HttpRequest &request, Sinks &sinks, char *errorBuffer,
               std::string &route);
    // The connection cache of the calling worker; null on any other thread.
    ryc::ConnectionCache *workerConnections() const;
    // `epoch`: the cancel count when the request was made; a cancel since
    // ends the transfer.
    void perform(const HttpRequest &request, HttpResponse *response, uint64_t epoch);

    std::mutex m_cookieMutex;
    std::string m_cookieFile;
    ryc::CookieJar m_cookies;
    std::mutex m_caMutex;
    std::string m_caFile;
    int m_reserved = 0;
    ThreadPool m_pool;
    // One per worker, by worker index; freed after the workers have ended.
    std::vector<std::unique_ptr<ryc::ConnectionCache>> m_connections;
    std::vector<std::string> m_resolveList;
    int m_useResolveList = 0;
    std::atomic<uint64_t> m_cancelEpoch{0};
};

} // namespace RYL
