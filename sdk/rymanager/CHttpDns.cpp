/*
 * The resolver and watcher threads meet in one atomic flag, m_needRefresh: the watcher raises it,
 * the resolver checks it about once a second and runs query, and storeIps lowers it once a reply
 * has held a usable address. getIps does not wait for the network; it copies what the cache holds
 * under m_cacheMutex. Shutdown has two locks of its own, m_socketMutex for the duplicated connect
 * socket and m_stopMutex for the stop flag and the running client, and no method holds two of the
 * three at once.
 */
#include "rymanager/CHttpDns.h"

#include "rymanager/RyBizUrl.h"
#include "rymanager/RyJsonRead.h"
#include "rymanager/RyManagerHelpers.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>

namespace RYL {

namespace {
// Pause between two passes of the resolver loop, whether or not the pass sent a query.
constexpr int kRetryPauseMs = 1000;
// Rest after a refresh was marked, so that a burst of link and address messages does not mark one
// for each; messages arriving meanwhile stay queued in the socket.
constexpr int kWatchPauseMs = 3000;
// Largest HTTP-DNS answer read.
constexpr size_t kReplyLimit = 64 * 1024;

// A NETLINK_ROUTE socket subscribed to link and address changes; -1 when
// it cannot be opened.
int openChangeSocket()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

// The session id is made once here, so the queries of one object all carry the same sid.
CHttpDns::CHttpDns(std::string serverAddress, std::string host, std::string accountId, std::string secretKey)
    : m_serverAddress(std::move(serverAddress))
    , m_host(std::move(host))
    , m_sessionId(makeSessionId())
    , m_secretKey(std::move(secretKey))
    , m_accountId(std::move(accountId))
{
    m_cache.reserve(100);
}

CHttpDns::~CHttpDns()
{
    {
        // A connect under way is not ended by the client's stop, which
        // would rather wait for it: it is abandoned first.
        std::lock_guard<std::mutex> lock(m_socketMutex);
        // The flag covers a connect that starts after this block: watchSocket sees it and shuts
        // the new socket down at once.
        m_abandoning = true;
        if (m_querySocket >= 0)
            ::shutdown(m_querySocket, SHUT_RDWR);
    }
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // Set under the mutex that query takes to register its client: query either sees the flag
        // and returns, or has registered a client that is stopped here.
        m_stopping = true;
        if (m_activeClient)
            m_activeClient->stop();
    }
    m_stopWake.notify_all();
    // Not joinable when startThreads was never called.
    if (m_resolver.joinable())
        m_resolver.join();
    if (m_watcher.joinable())
        m_watcher.join();
}

void CHttpDns::startThreads()
{
    // A plain bool without a lock, so calls to startThreads must not overlap.
    if (m_threadsStarted)
        return;
    m_threadsStarted = true;
    m_resolver = std::thread([this] {
        pthread_setname_np(pthread_self(), "HttpDnsResolve");
        resolveLoop();
    });
    if (m_networkWatch == 1)
        m_watcher = std::thread([this] {
            pthread_setname_np(pthread_self(), "HttpDnsWatch");
            watchNetworkLoop();
        });
}

bool CHttpDns::getIps(std::vector<std::string> &ips)
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    ips.clear();
    ips.insert(ips.end(), m_cache.begin(), m_cache.end());
    return !ips.empty();
}

int CHttpDns::parseReply(const std::string &body, RyHttpDnsReply &reply)
{
    Json::Value root;
    if (!parseJsonText(body.data(), body.data() + body.size(), root) || !root.isObject())
        return -1;
    // The reply is written only from here on; a body that fails to parse leaves it untouched.
    reply.host = RyJsonRead::text(root, "host");
    reply.clientIp = RyJsonRead::text(root, "client_ip");
    reply.ttl = RyJsonRead::int32(root, "ttl");
    reply.originTtl = RyJsonRead::int32(root, "origin_ttl");
    // Cleared first, so a reused reply keeps no addresses of an earlier body. Entries are taken as
    // text here and checked in storeIps.
    reply.ips.clear();
    for (const auto &ip : RyJsonRead::array(root, "ips"))
        reply.ips.push_back(RyJsonRead::scalarText(ip));
    return 0;
}

void CHttpDns::storeIps(const RyHttpDnsReply &reply)
{
    std::vector<std::string> usable;
    for (const auto &ip : reply.ips)
        if (RyBizUrl::isIpAddress(ip))
            usable.push_back(ip);
    // Returning before the flag is lowered is what makes the resolver ask again after its next
    // pause.
    if (usable.empty())
        return;
    // The filtering ran without the lock, so readers wait only for the move.
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_cache = std::move(usable);
    m_needRefresh = false;
}

void CHttpDns::networkChanged()
{
    m_needRefresh = true;
}

std::string CHttpDns::queryPath(const std::string &t) const
{
    // The digest covers host, secret and t; the same t travels in the path so that the service can
    // compute s again, while the secret itself is not sent.
    const std::string s = md5Hex(m_host + "-" + m_secretKey + "-" + t);
    return "/" + m_accountId + "/sign_d?host=" + m_host + "&t=" + t + "&s=" + s + "&sid=" + m_sessionId;
}

std::string CHttpDns::md5Hex(const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty text. For MD5 the length comes back as 16, which makes 32 hex
    // digits.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xa7 becomes "a7".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

// One character for each value from 0 to 61: digits, then 'A' to 'Z' for 10 to 35, then 'a' to 'z'
// from 36 on. For example 24 gives 'O' and 59 gives 'x' (59 + 61 = 120).
std::string CHttpDns::formatCode(int value)
{
    if (value < 10)
        return std::string(1, static_cast<char>('0' + value));
    if (value < 36)
        return std::string(1, static_cast<char>('A' + value - 10));
    return std::string(1, static_cast<char>(value + 61));
}

std::string CHttpDns::makeSessionId()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    char name[256] = {0};
    unsigned seed = 0;
    if (::gethostname(name, sizeof name - 1) == 0) {
        // The cast fixes the sign of each byte, so the sum does not depend on whether plain char
        // is signed on the platform.
        for (const char *p = name; *p; ++p)
            seed += static_cast<unsigned>(static_cast<signed char>(*p));
    } else {
        usleep(1000);
        seed = static_cast<unsigned>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
    std::srand(seed);
    char random[3];
    // A value below 256 prints as exactly two digits, which with the terminator fill the three
    // bytes.
    std::snprintf(random, sizeof random, "%02x", std::rand() % 256);

    // tm_year counts from 1900, so 2024 is 124, then 24, coded 'O'. The milliseconds are not
    // padded, so the length of the id varies from 10 to 12 characters.
    return "W" + formatCode(local.tm_year % 100) + formatCode(local.tm_mon + 1) + formatCode(local.tm_mday)
           + formatCode(local.tm_hour) + formatCode(local.tm_min) + formatCode(local.tm_sec) + std::to_string(millis)
           + random;
}

bool CHttpDns::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    // The predicate is tested before waiting too, so a stop that came earlier returns false at
    // once.
    return !m_stopWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void CHttpDns::setTimeouts(int connectMs, int readMs, int queryMs)
{
    // Zero and negative values become 1 ms. The members are atomic because query reads them on the
    // resolver thread; a change applies from the next query.
    m_connectTimeoutMs = std::max(1, connectMs);
    m_readTimeoutMs = std::max(1, readMs);
    m_queryLimitMs = std::max(1, queryMs);
}

void CHttpDns::watchSocket(int sock)
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    // One query may open several sockets in turn; only the duplicate of the latest is kept.
    if (m_querySocket >= 0)
        ::close(m_querySocket);
    // A duplicate of our own: the client may close its descriptor at any
    // time, and its number could then name another file.
    m_querySocket = ::fcntl(sock, F_DUPFD_CLOEXEC, 0);
    if (m_abandoning && m_querySocket >= 0)
        ::shutdown(m_querySocket, SHUT_RDWR);
}

// Must run before the client in query goes out of scope, or the destructor could call stop on a
// dead object.
void CHttpDns::unwatchSocket()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_activeClient = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_socketMutex);
    if (m_querySocket >= 0)
        ::close(m_querySocket);
    m_querySocket = -1;
}

void CHttpDns::query()
{
    // Without a secret the service cannot be asked; requests use the host name.
    if (m_secretKey.empty())
        return;
    const std::string t = std::to_string(static_cast<int32_t>(std::time(nullptr)) + 60000);
    httplib::Client client(m_serverAddress);
    // The client takes seconds and microseconds: 3500 ms is passed as 3 and 500000.
    const auto usec = [](int ms) { return static_cast<time_t>(ms % 1000) * 1000; };
    const int connectMs = m_connectTimeoutMs;
    const int readMs = m_readTimeoutMs;
    client.set_connection_timeout(connectMs / 1000, usec(connectMs));
    client.set_read_timeout(readMs / 1000, usec(readMs));
    client.set_write_timeout(readMs / 1000, usec(readMs));
    client.set_socket_options([this](int sock) { watchSocket(sock); });
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        if (m_stopping)
            return;
        m_activeClient = &client;
    }
    // The answer is a few addresses: a body (after decoding) beyond the
    // bound, or one still coming when the query's time is up, ends the
    // transfer and is not read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_queryLimitMs.load());
    std::string body;
    bool refused = false;
    const auto result = client.Get(
        queryPath(t),
        [&body, &refused, deadline](const char *data, size_t length) {
            // The body never exceeds the limit, so the subtraction cannot wrap, and comparing with
            // the remaining room avoids a sum that could overflow.
            if (length > kReplyLimit - body.size() || std::chrono::steady_clock::now() > deadline) {
                refused = true;
                return false;
            }
            body.append(data, length);
            return true;
        },
        [&refused, deadline](uint64_t, uint64_t) {
            if (std::chrono::steady_clock::now() <= deadline)
                return true;
            refused = true;
            return false;
        });
    unwatchSocket();
    RyHttpDnsReply reply;
    // After any failure the cache and the refresh flag stay as they are, so old addresses remain
    // usable while the resolver retries.
    if (result && !refused && parseReply(body, reply) == 0)
        storeIps(reply);
}

void CHttpDns::resolveLoop()
{
    // The first pass runs before any pause, so the first query goes out as soon as the thread
    // starts.
    do {
        if (m_needRefresh)
            query();
    } while (pause(kRetryPauseMs));
}

void CHttpDns::watchNetworkLoop()
{
    const int fd = openChangeSocket();
    for (;;) {
        if (fd >= 0) {
            // Wait for a change in short steps so that the destructor can end the loop.
            bool changed = false;
            while (!changed) {
                pollfd entry{fd, POLLIN, 0};
                // The 200 ms step bounds how long a stop goes unnoticed here.
                const int ready = ::poll(&entry, 1, 200);
                {
                    std::lock_guard<std::mutex> lock(m_stopMutex);
                    if (m_stopping) {
                        ::close(fd);
                        return;
                    }
                }
                if (ready > 0) {
                    char buffer[8192];
                    // The messages are drained, not read: any of them counts as a change, and what
                    // is queued together counts once. MSG_DONTWAIT ends the loop when the queue is
                    // empty.
                    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
                    }
                    changed = true;
                } else if (ready < 0 && errno != EINTR) {
                    // Leaving on a poll error is treated like a change; the pause below keeps a
                    // lasting error from spinning the loop.
                    break;
                }
            }
        }
        // Without a netlink socket the loop comes straight here, so a refresh is marked about
        // every three seconds instead.
        m_needRefresh = true;
        if (auto *log = getRyCommonLogInstance())
            log->writeKeyValueLog(RyLogParams().add("MOD", "HTTPDNS").add("EV", "WaitForNetworkChanges"), 3);
        if (!pause(kWatchPauseMs))
            break;
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace RYL
