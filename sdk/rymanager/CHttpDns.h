#pragma once

#include "rymanager/RyHttpDnsReply.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Client;
}

namespace RYL {

// Resolves the API host over a signed HTTP-DNS query and keeps the
// addresses of the last answer that carried any. A resolver thread queries
// whenever a refresh is due (at start and after each network change) and
// retries a second later while no usable answer came; a watcher thread
// marks a refresh on every change of the machine's links and addresses.
// Both threads end when the resolver is destroyed.
class CHttpDns
{
public:
    CHttpDns(std::string serverAddress, std::string host, std::string accountId, std::string secretKey);
    ~CHttpDns();
    CHttpDns(const CHttpDns &) = delete;
    CHttpDns &operator=(const CHttpDns &) = delete;

    // Starts the resolver and watcher threads once.
    void startThreads();
    // The cached addresses, in answer order; true when there is at least one.
    bool getIps(std::vector<std::string> &ips);
    // 0 when the body is a JSON object (members of another type read as
    // missing), -1 otherwise.
    static int parseReply(const std::string &body, RyHttpDnsReply &reply);
    // Replaces the cache with the reply's IP addresses (other entries are
    // dropped); a reply without any keeps the cache and the refresh due.
    void storeIps(const RyHttpDnsReply &reply);
    // Marks a refresh as due, as a network change does.
    void networkChanged();
    // Time-outs of one query: the connect (3 s), each read or write (3 s)
    // and the whole query (10 s).
    void setTimeouts(int connectMs, int readMs, int queryMs);

    // The query path for the time text t: "/<account>/sign_d?host=..&t=..&s=..&sid=..".
    std::string queryPath(const std::string &t) const;
    static std::string md5Hex(const std::string &text);
    // "W", six coded time fields, the milliseconds and two hex digits.
    static std::string makeSessionId();
    static std::string formatCode(int value);

    const std::string &sessionId() const { return m_sessionId; }
    const std::string &host() const { return m_host; }
    bool refreshDue() const { return m_needRefresh; }

private:
    void resolveLoop();
    void watchNetworkLoop();
    void query();
    // Waits up to ms milliseconds; false once the resolver is stopping.
    bool pause(int ms);
    // The socket of the query's connect, kept (as a duplicate) so that a stop
    // can abandon a connect that hangs.
    void watchSocket(int sock);
    void unwatchSocket();

    std::string m_serverAddress;
    std::string m_host;
    std::vector<std::string> m_cache;
    std::mutex m_cacheMutex;
    std::string m_sessionId;
    std::string m_secretKey;
    std::string m_accountId;
    std::atomic<bool> m_needRefresh{true};
    bool m_threadsStarted = false;
    int m_networkWatch = 1;

    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stopping = false;
    httplib::Client *m_activeClient = nullptr; // guarded by m_stopMutex
    // The client holds a lock of its own through a connect, which its stop
    // waits for: the socket is shut down first, under a lock of its own.
    std::mutex m_socketMutex;
    int m_querySocket = -1;    // guarded by m_socketMutex
    bool m_abandoning = false; // guarded by m_socketMutex
    std::atomic<int> m_connectTimeoutMs{3000};
    std::atomic<int> m_readTimeoutMs{3000};
    std::atomic<int> m_queryLimitMs{10000};
    std::thread m_resolver;
    std::thread m_watcher;
};

} // namespace RYL
