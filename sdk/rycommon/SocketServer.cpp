#include "rycommon/SocketServer.h"

#include "SocketMessage.h"
#include "rycommon/RyCommonConfig.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using RYL::ryc::SocketMessage;

namespace {
constexpr const char *kKeepAlive = "heartbeat";
constexpr int kKeepAliveLength = 9;
constexpr int kChunk = 1024;
constexpr int kMaxMissed = 10;
constexpr int kBacklog = 5;

std::mutex g_instanceMutex;
SocketServer *g_instance = nullptr;

void say(const std::string &text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}
} // namespace

SocketServer *SocketServer::getInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr)
        g_instance = new SocketServer();
    return g_instance;
}

// Tells whoever ends the server that a work loop on a caller's thread has
// returned. Shared, so that it outlives the server it belongs to.
struct SocketServer::LoopState
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;

    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return done; });
    }
};

void SocketServer::destroyInstance()
{
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instance == this)
            g_instance = nullptr;
    }
    if (std::this_thread::get_id() == m_workId.load()) {
        // Called from a callback: the work loop finishes the job once the
        // callback has returned.
        m_destroyRequested = true;
        m_workRunning = false;
        return;
    }
    delete this;
}

SocketServer::SocketServer() = default;

SocketServer::~SocketServer()
{
    shutDown();
}

void SocketServer::shutDown()
{
    m_stopping = true;
    m_running = false;
    m_workRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_sleepWake.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueWake.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_socket != kInvalidSocket)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    {
        std::lock_guard<std::mutex> lock(m_clientsMutex);
        for (SOCKET client : m_clients)
            ::shutdown(client, SHUT_RDWR);
    }
    const auto me = std::this_thread::get_id();
    auto finish = [me](std::thread &t) {
        if (!t.joinable())
            return;
        if (t.get_id() == me)
            t.detach();
        else
            t.join();
    };
    std::thread acceptor;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        acceptor = std::move(m_acceptThread);
    }
    finish(acceptor);
    // No new receive or keep-alive threads appear once accepting has ended.
    std::vector<std::thread> receivers;
    std::vector<std::thread> keepAlives;
    std::thread worker;
    std::shared_ptr<LoopState> inlineState;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        receivers.swap(m_receiveThreads);
        keepAlives.swap(m_keepAliveThreads);
        worker = std::move(m_workThread);
        inlineState = std::move(m_inlineState);
    }
    for (auto &t : receivers)
        finish(t);
    for (auto &t : keepAlives)
        finish(t);
    finish(worker);
    if (inlineState && m_workId.load() != me)
        inlineState->wait();
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        const SOCKET s = m_socket.exchange(kInvalidSocket);
        if (s != kInvalidSocket)
            ::close(s);
    }
    {
        std::lock_guard<std::mutex> lock(m_clientsMutex);
        for (SOCKET client : m_clients)
            ::close(client);
        m_clients.clear();
    }
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
}

std::string SocketServer::startAddress(const std::string &bound)
{
    if (bound != "0.0.0.0")
        return bound;
    // Listening on every interface: the address of the machine's name.
    char name[256] = {0};
    if (::gethostname(name, sizeof(name) - 1) == 0) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        addrinfo *result = nullptr;
        if (::getaddrinfo(name, nullptr, &hints, &result) == 0 && result != nullptr) {
            char text[INET_ADDRSTRLEN] = {0};
            const auto *address = reinterpret_cast<sockaddr_in *>(result->ai_addr);
            ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text));
            ::freeaddrinfo(result);
            return text;
        }
    }
    return "127.0.0.1";
}

bool SocketServer::startServer(unsigned short port, bool ownWorkThread)
{
    if (m_workRunning) {
        say("init server failed");
        return false; // already listening
    }
    const std::string bindAddress = RYL::RyCommonConfig::value("Socket", "ServerBindAddress", "127.0.0.1");
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = s >= 0;
    if (!ok)
        say("socket error!");
    if (ok) {
        const int yes = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ok = ::inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) == 1
          && ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        if (!ok)
            say("bind error!");
    }
    if (ok) {
        ok = ::listen(s, kBacklog) == 0;
        if (!ok)
            say("listen error!");
    }
    if (!ok) {
        if (s >= 0)
            ::close(s);
        say("init server failed");
        return false;
    }
    sockaddr_in bound;
    socklen_t length = sizeof(bound);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&bound), &length);
    m_port = ntohs(bound.sin_port);
    m_socket = s;
    m_running = true;
    m_workRunning = true;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        m_acceptThread = std::thread(&SocketServer::acceptLoop, this);
    }
    if (startCallback) {
        say("on start");
        startCallback(startAddress(bindAddress).c_str());
    }
    std::shared_ptr<LoopState> inlineState;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        if (ownWorkThread) {
            m_workThread = std::thread([this] { workLoop(nullptr); });
            return true;
        }
        inlineState = std::make_shared<LoopState>();
        m_inlineState = inlineState;
    }
    workLoop(inlineState);
    // The instance is gone now; nothing of it may be touched here.
    return true;
}

void SocketServer::sendMessage(SOCKET client, const char *data, int length)
{
    if (data == nullptr || length <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    for (SOCKET c : m_clients) {
        if (c == client) {
            if (::send(c, data, static_cast<size_t>(length), MSG_NOSIGNAL) < 0)
                say("send error!");
            return;
        }
    }
}

void SocketServer::sendMessage(const char *data, int length)
{
    if (data == nullptr || length <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    for (SOCKET c : m_clients)
        if (::send(c, data, static_cast<size_t>(length), MSG_NOSIGNAL) < 0)
            say("send error!");
}

void SocketServer::queueEvent(SocketMessage &&event)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(event));
    m_queueWake.notify_one();
}

bool SocketServer::takeEvent(SocketMessage &event)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_queue.empty())
        m_queueWake.wait_for(lock, std::chrono::milliseconds(10));
    if (m_queue.empty())
        return false;
    event = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void SocketServer::acceptLoop()
{
    say("accept connect start ");
    while (m_running) {
        const SOCKET listening = m_socket;
        if (listening == kInvalidSocket)
            break;
        const SOCKET client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (!m_running)
                break;
            say("accept error!");
            continue;
        }
        say("new connect!");
        {
            std::lock_guard<std::mutex> lock(m_clientsMutex);
            m_clients.push_back(client);
        }
        {
            std::lock_guard<std::mutex> lock(m_threadsMutex);
            if (!m_running) {
                break;
            }
            m_receiveThreads.emplace_back(&SocketServer::receiveLoop, this, client);
            // Every connection adds a keep-alive counter thread; all of them
            // share one miss counter.
            m_keepAliveThreads.emplace_back(&SocketServer::keepAliveLoop, this);
        }
        if (connectCallback) {
            SocketMessage event;
            event.kind = SocketMessage::Connected;
            event.socket = client;
            queueEvent(std::move(event));
        }
    }
    say("accept connect end");
}

void SocketServer::receiveLoop(SOCKET client)
{
    say("recv " + std::to_string(client));
    char buffer[kChunk];
    while (true) {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            if (m_stopping)
                break;
            say("recv " + std::to_string(client) + " error!");
            {
                // A closed client leaves the list, so that its number, once
                // reused by the system, is never written to by mistake.
                std::lock_guard<std::mutex> socketLock(m_socketMutex);
                std::lock_guard<std::mutex> lock(m_clientsMutex);
                m_clients.remove(client);
                ::close(client);
            }
            if (disconnectCallback) {
                SocketMessage event;
                event.kind = SocketMessage::Closed;
                event.socket = client;
                queueEvent(std::move(event));
            }
            break;
        }
        if (messageCallback) {
            SocketMessage event;
            event.kind = SocketMessage::Data;
            event.socket = client;
            event.data.assign(buffer, buffer + n);
            queueEvent(std::move(event));
        }
    }
}

void SocketServer::workLoop(std::shared_ptr<LoopState> inlineState)
{
    m_workId = std::this_thread::get_id();
    say("WorkFunc start");
    while (m_workRunning) {
        SocketMessage event;
        if (!takeEvent(event))
            continue;
        if (event.kind == SocketMessage::Closed) {
            if (disconnectCallback)
                disconnectCallback(event.socket);
        } else if (event.kind == SocketMessage::Data && messageCallback) {
            const char *data = event.data.data();
            int length = static_cast<int>(event.data.size());
            // Leading keep-alives are answered; what follows them in the
            // same chunk is data.
            while (length >= kKeepAliveLength && std::memcmp(data, kKeepAlive, kKeepAliveLength) == 0) {
                m_missed = 0;
                sendMessage(event.socket, kKeepAlive, kKeepAliveLength);
                data += kKeepAliveLength;
                length -= kKeepAliveLength;
            }
            if (length > 0)
                messageCallback(event.socket, data, length);
        } else if (event.kind == SocketMessage::Connected && connectCallback) {
            connectCallback(event.socket);
        }
        if (m_destroyRequested) {
            say("WorkFunc quit");
            delete this; // joins the other threads, detaches this one
            if (inlineState)
                inlineState->finish();
            return;
        }
    }
    say("WorkFunc quit");
    if (inlineState)
        inlineState->finish();
}

void SocketServer::keepAliveLoop()
{
    while (m_running) {
        if (m_missed > kMaxMissed) {
            // The callback may destroy the server: nothing of it is touched
            // afterwards.
            const std::function<void()> callback = timeoutCallback;
            m_missed = 0;
            if (callback)
                callback();
            return;
        }
        {
            std::unique_lock<std::mutex> lock(m_sleepMutex);
            m_sleepWake.wait_for(lock, std::chrono::milliseconds(m_keepAliveMs.load()),
                                 [this] { return !m_running; });
        }
        if (!m_running)
            break;
        ++m_missed;
    }
}
