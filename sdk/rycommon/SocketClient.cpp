#include "rycommon/private/SocketClient.h"

#include "rycommon/SocketLoop.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using RYL::ryc::SocketLoop;
using RYL::ryc::SocketMessage;

namespace {
// Longest a send may block on a peer that does not read.
constexpr time_t kSendTimeoutSeconds = 5;
} // namespace

// Tells whoever ends the client that a work loop on a caller's thread has
// returned. As a member type it also makes the shared loop machinery over
// the client's members.
struct SocketClient::LoopState : RYL::ryc::SocketLoopEnd
{
    static SocketLoop of(SocketClient &c)
    {
        return SocketLoop({c.m_socket, c.m_socketMutex, c.m_running, c.m_workRunning, c.m_stopping, c.m_missed,
                           c.m_keepAliveMs, c.m_workId, c.m_queue, c.m_queueMutex, c.m_queueWake, c.m_sleepMutex,
                           c.m_sleepWake});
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
    LoopState::of(*this).closeSocket();
}

void SocketClient::disconnect()
{
    SocketLoop loop = LoopState::of(*this);
    loop.beginStop();
    std::thread receiver, keepAlive, worker;
    std::shared_ptr<LoopState> inlineState;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        receiver = std::move(m_receiveThread);
        keepAlive = std::move(m_keepAliveThread);
        worker = std::move(m_workThread);
        inlineState = std::move(m_inlineState);
    }
    for (std::thread *t : {&receiver, &keepAlive, &worker})
        SocketLoop::endThread(*t);
    m_keepAliveId = std::thread::id();
    loop.finishStop(inlineState);
}

bool SocketClient::connectServer(const char *ip, unsigned short port, bool ownWorkThread)
{
    disconnect();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        SocketLoop::say("init client error!");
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
    // A peer that stops reading blocks a send (and a close waiting for it)
    // for this long at most.
    timeval sendTimeout{kSendTimeoutSeconds, 0};
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
    m_destroyRequested = false;
    m_missed = 0;
    LoopState::of(*this).start(s);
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
    if (data == nullptr || length <= 0)
        return;
    // Under the socket lock: a close on another thread cannot slip in
    // between, so the data never reaches a descriptor reused meanwhile. The
    // send time-out set at connect bounds how long a close may wait here.
    std::lock_guard<std::mutex> lock(m_socketMutex);
    const SOCKET s = m_socket;
    if (s == kInvalidSocket)
        return;
    if (::send(s, data, static_cast<size_t>(length), MSG_NOSIGNAL) < 0)
        SocketLoop::say("send error!");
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
    LoopState::of(*this).queueEvent(std::move(event));
}

bool SocketClient::takeEvent(SocketMessage &event)
{
    return LoopState::of(*this).takeEvent(event);
}

void SocketClient::receiveLoop(SOCKET s)
{
    SocketLoop::say("recvMessage start");
    char buffer[SocketLoop::kChunk];
    while (true) {
        const ssize_t n = ::recv(s, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            if (m_stopping) // ended by disconnect(), not by the peer
                break;
            SocketLoop::say("recv error!");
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
    SocketLoop::say("recvMessage end");
}

bool SocketClient::workLoop(std::shared_ptr<LoopState> inlineState)
{
    const auto me = std::this_thread::get_id();
    SocketLoop loop = LoopState::of(*this);
    const bool freeMe = loop.runWork(
        [this, &loop, me](SocketMessage &event) {
            bool ends = false;
            if (event.kind == SocketMessage::Data && messageCallback) {
                const char *data = event.data.data();
                int length = static_cast<int>(event.data.size());
                // Leading keep-alives reset the counter; what follows them
                // in the same chunk is data.
                loop.skipKeepAlives(data, length);
                if (length > 0)
                    messageCallback(data, length);
            } else if (event.kind == SocketMessage::Closed && disconnectCallback) {
                disconnectCallback();
                ends = true;
            }
            if (m_destroyRequested && m_destroyOwner.load() == me)
                return SocketLoop::Step::FreeOwner;
            return ends ? SocketLoop::Step::End : SocketLoop::Step::Next;
        },
        "WorkFunc end");
    if (freeMe)
        delete this; // joins the other threads, detaches this one
    if (inlineState)
        inlineState->finish();
    return freeMe;
}

void SocketClient::keepAliveLoop()
{
    const auto me = std::this_thread::get_id();
    m_keepAliveId = me;
    const bool timedOut = LoopState::of(*this).awaitTimeout(
        [this] { sendMessage(SocketLoop::kKeepAlive, SocketLoop::kKeepAliveLength); });
    if (!timedOut)
        return;
    const std::function<void()> callback = timeoutCallback;
    if (callback)
        callback();
    if (m_destroyRequested && m_destroyOwner.load() == me)
        delete this; // joins the other threads, detaches this one
}
