#include "rycommon/SocketClient.h"

#include "SocketMessage.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using RYL::ryc::SocketMessage;

namespace {
constexpr const char *kKeepAlive = "heartbeat";
constexpr int kKeepAliveLength = 9;
constexpr int kChunk = 1024;
constexpr int kMaxMissed = 10;

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}
} // namespace

// Tells whoever ends the client that a work loop on a caller's thread has
// returned. Shared, so that it outlives the client it belongs to.
struct SocketClient::LoopState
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

SocketClient *SocketClient::create()
{
    return new SocketClient();
}

SocketClient::SocketClient() = default;

SocketClient::~SocketClient()
{
    disconnect();
}

bool SocketClient::currentThreadIsOurs() const
{
    const auto me = std::this_thread::get_id();
    return me == m_workId.load() || me == m_keepAliveId.load();
}

void SocketClient::closeSocket()
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    const SOCKET s = m_socket.exchange(kInvalidSocket);
    if (s != kInvalidSocket) {
        ::shutdown(s, SHUT_RDWR);
        ::close(s);
    }
}

void SocketClient::disconnect()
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
        // Wakes the receive thread; the socket itself is closed after the
        // thread has left recv, so its number cannot be reused meanwhile.
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_socket != kInvalidSocket)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    std::thread receiver, keepAlive, worker;
    std::shared_ptr<LoopState> inlineState;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        receiver = std::move(m_receiveThread);
        keepAlive = std::move(m_keepAliveThread);
        worker = std::move(m_workThread);
        inlineState = std::move(m_inlineState);
    }
    const auto me = std::this_thread::get_id();
    for (std::thread *t : {&receiver, &keepAlive, &worker}) {
        if (!t->joinable())
            continue;
        if (t->get_id() == me)
            t->detach();
        else
            t->join();
    }
    if (inlineState && m_workId.load() != me)
        inlineState->wait();
    m_workId = std::thread::id();
    m_keepAliveId = std::thread::id();
    closeSocket();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }
    m_missed = 0;
    m_stopping = false;
}

bool SocketClient::connectServer(const char *ip, unsigned short port, bool ownWorkThread)
{
    disconnect();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        say("init client error!");
        return false;
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (ip == nullptr || ::inet_pton(AF_INET, ip, &address.sin_addr) != 1
        || ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(s);
        return false;
    }
    m_socket = s;
    m_destroyRequested = false;
    m_missed = 0;
    m_running = true;
    m_workRunning = true;
    std::shared_ptr<LoopState> inlineState;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        m_receiveThread = std::thread(&SocketClient::receiveLoop, this, s);
        // The keep-alive starts before the work loop, which may hold this
        // thread until the connection ends.
        m_keepAliveThread = std::thread(&SocketClient::keepAliveLoop, this);
        if (ownWorkThread) {
            m_workThread = std::thread([this] { workLoop(nullptr); });
        } else {
            inlineState = std::make_shared<LoopState>();
            m_inlineState = inlineState;
        }
    }
    if (inlineState)
        workLoop(inlineState); // when the loop freed the client, nothing of it may be touched after
    return true;
}

void SocketClient::sendMessage(const char *data, int length)
{
    const SOCKET s = m_socket;
    if (s == kInvalidSocket || data == nullptr || length <= 0)
        return;
    if (::send(s, data, static_cast<size_t>(length), MSG_NOSIGNAL) < 0)
        say("send error!");
}

void SocketClient::destroy()
{
    if (currentThreadIsOurs()) {
        // Called from a callback: the thread running it finishes the job
        // once the callback has returned.
        m_destroyOwner = std::this_thread::get_id();
        m_destroyRequested = true;
        m_running = false;
        m_workRunning = false;
        return;
    }
    delete this;
}

void SocketClient::queueEvent(SocketMessage &&event)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(event));
    m_queueWake.notify_one();
}

bool SocketClient::takeEvent(SocketMessage &event)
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

void SocketClient::receiveLoop(SOCKET s)
{
    say("recvMessage start");
    char buffer[kChunk];
    while (true) {
        const ssize_t n = ::recv(s, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            if (m_stopping) // ended by disconnect(), not by the peer
                break;
            say("recv error!");
            {
                std::lock_guard<std::mutex> lock(m_socketMutex);
                if (m_socket == s) {
                    ::close(s);
                    m_socket = kInvalidSocket;
                }
            }
            if (disconnectCallback) {
                SocketMessage event;
                event.kind = SocketMessage::Closed;
                queueEvent(std::move(event));
            }
            break;
        }
        if (messageCallback) {
            SocketMessage event;
            event.kind = SocketMessage::Data;
            event.data.assign(buffer, buffer + n);
            queueEvent(std::move(event));
        }
    }
    say("recvMessage end");
}

bool SocketClient::workLoop(std::shared_ptr<LoopState> inlineState)
{
    const auto me = std::this_thread::get_id();
    m_workId = me;
    say("WorkFunc start");
    while (m_workRunning) {
        SocketMessage event;
        if (!takeEvent(event))
            continue;
        bool ends = false;
        if (event.kind == SocketMessage::Data && messageCallback) {
            const char *data = event.data.data();
            int length = static_cast<int>(event.data.size());
            // Leading keep-alives reset the counter; what follows them in
            // the same chunk is data.
            while (length >= kKeepAliveLength && std::memcmp(data, kKeepAlive, kKeepAliveLength) == 0) {
                m_missed = 0;
                data += kKeepAliveLength;
                length -= kKeepAliveLength;
            }
            if (length > 0)
                messageCallback(data, length);
        } else if (event.kind == SocketMessage::Closed && disconnectCallback) {
            disconnectCallback();
            ends = true;
        }
        if (m_destroyRequested && m_destroyOwner.load() == me) {
            say("WorkFunc end");
            delete this; // joins the other threads, detaches this one
            if (inlineState)
                inlineState->finish();
            return true;
        }
        if (ends)
            break;
    }
    say("WorkFunc end");
    if (inlineState)
        inlineState->finish();
    return false;
}

void SocketClient::keepAliveLoop()
{
    const auto me = std::this_thread::get_id();
    m_keepAliveId = me;
    while (m_running) {
        if (m_missed > kMaxMissed) {
            const std::function<void()> callback = timeoutCallback;
            m_missed = 0;
            if (callback)
                callback();
            if (m_destroyRequested && m_destroyOwner.load() == me)
                delete this; // joins the other threads, detaches this one
            return;
        }
        {
            std::unique_lock<std::mutex> lock(m_sleepMutex);
            m_sleepWake.wait_for(lock, std::chrono::milliseconds(m_keepAliveMs.load()),
                                 [this] { return !m_running; });
        }
        if (!m_running)
            break;
        sendMessage(kKeepAlive, kKeepAliveLength);
        ++m_missed;
    }
}
