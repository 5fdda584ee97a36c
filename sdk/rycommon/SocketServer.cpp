/*
 * Serves TCP clients with one accept thread, one receive thread per client, one keep-alive thread
 * for all of them and a single work loop. The accept and receive threads only queue events; the
 * work loop takes them in order and runs the connect, message and disconnect callbacks, either on
 * its own thread or on the caller of startServer. m_clientsMutex guards the client list and
 * m_threadsMutex the thread handles. Stopping ends the accept thread first, since it creates the
 * others, and closes client sockets last. A server destroyed from one of the work loop's callbacks
 * is freed by that loop afterwards.
 */
#include "rycommon/private/SocketServer.h"

#include "rycommon/SocketLoop.h"
#include "rycommon/RyCommonConfig.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using RYL::ryc::SocketLoop;
using RYL::ryc::SocketMessage;

namespace {
constexpr int kBacklog = 5;
// Received chunks waiting for the work loop; beyond this many the receive
// threads stop reading until it catches up (4 MiB at most).
constexpr size_t kMaxQueuedChunks = 4096;

// Guards the pointer below, not the server it points to.
std::mutex g_instanceMutex;
SocketServer *g_instance = nullptr;
} // namespace

// Creates the server on the first call, and again on the first call after destroyInstance has
// cleared the pointer. A pointer kept from before that must not be used any more.
SocketServer *SocketServer::getInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr)
        g_instance = new SocketServer();
    return g_instance;
}

// Tells whoever ends the server that a work loop on a caller's thread has
// returned. As a member type it also makes the shared loop machinery over
// the server's members.
struct SocketServer::LoopState : RYL::ryc::SocketLoopEnd
{
    static SocketLoop of(SocketServer &s)
    {
        // The order has to match SocketLoop::Parts: several neighbours have the same type, so two
        // swapped flags or mutexes would still compile. The result holds references and must not
        // be used once the server is freed.
        return SocketLoop({s.m_socket, s.m_socketMutex, s.m_running, s.m_workRunning, s.m_stopping, s.m_missed,
                           s.m_keepAliveMs, s.m_workId, s.m_queue, s.m_queueMutex, s.m_queueWake, s.m_sleepMutex,
                           s.m_sleepWake});
    }
};

void SocketServer::destroyInstance()
{
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // Cleared before the server goes away, so that getInstance no longer hands it out.
        if (g_instance == this)
            g_instance = nullptr;
    }
    if (std::this_thread::get_id() == m_workId.load()) {
        // Called from a callback: the work loop finishes the job once the
        // callback has returned.
        m_destroyRequested = true;
        // The handler in workLoop reads m_destroyRequested as soon as the callback is back and
        // answers FreeOwner, which leaves the loop and leads to the delete there.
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

// Handles are moved out under m_threadsMutex and joined without it, because the accept thread
// takes that mutex itself to add a receiver and would otherwise never end. The accept thread is
// joined before the receivers are collected, so the collected list is final.
void SocketServer::shutDown()
{
    SocketLoop loop = LoopState::of(*this);
    loop.beginStop();
    {
        std::lock_guard<std::mutex> lock(m_clientsMutex);
        // Only shut down here, which makes a blocked recv return; the numbers stay open until the
        // receive threads have ended.
        for (SOCKET client : m_clients)
            ::shutdown(client, SHUT_RDWR);
    }
    std::thread acceptor;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        acceptor = std::move(m_acceptThread);
    }
    SocketLoop::endThread(acceptor);
    // No new receive or keep-alive threads appear once accepting has ended.
    std::vector<Receiver> receivers;
    std::thread keepAlive;
    std::thread worker;
    std::shared_ptr<LoopState> inlineState;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        receivers.swap(m_receivers);
        keepAlive = std::move(m_keepAliveThread);
        m_keepAliveDone.reset();
        worker = std::move(m_workThread);
        inlineState = std::move(m_inlineState);
    }
    for (auto &receiver : receivers)
        SocketLoop::endThread(receiver.thread);
    // When the timeout callback destroys the server, this runs on the keep-alive thread itself and
    // endThread detaches it.
    SocketLoop::endThread(keepAlive);
    SocketLoop::endThread(worker);
    loop.finishStop(inlineState);
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    // Still listed are clients whose receive thread left because of the stop, and any accepted too
    // late to get a thread.
    for (SOCKET client : m_clients)
        ::close(client);
    m_clients.clear();
}

std::string SocketServer::startAddress(const std::string &bound)
{
    if (bound != "0.0.0.0")
        return bound;
    // Listening on every interface: the address of the machine's name.
    char name[256] = {0};
    // One byte less than the zeroed buffer, so that a cut name still ends in a zero.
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

// With ownWorkThread it returns as soon as the threads run. Without it the calling thread becomes
// the work loop, and the call returns only after that loop has ended. False means that the server
// was already running or that the socket could not be set up.
bool SocketServer::startServer(unsigned short port, bool ownWorkThread)
{
    if (m_workRunning) {
        SocketLoop::say("init server failed");
        return false; // already listening
    }
    const std::string bindAddress = RYL::RyCommonConfig::value("Socket", "ServerBindAddress", "127.0.0.1");
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = s >= 0;
    if (!ok)
        SocketLoop::say("socket error!");
    if (ok) {
        // Lets a restarted server bind again while old connections on the port are still in
        // TIME_WAIT.
        const int yes = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        // inet_pton takes a numeric IPv4 address only, so a host name in the setting ends up as a
        // bind error.
        ok = ::inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) == 1
             && ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        if (!ok)
            SocketLoop::say("bind error!");
    }
    if (ok) {
        ok = ::listen(s, kBacklog) == 0;
        if (!ok)
            SocketLoop::say("listen error!");
    }
    if (!ok) {
        if (s >= 0)
            ::close(s);
        SocketLoop::say("init server failed");
        return false;
    }
    sockaddr_in bound;
    socklen_t length = sizeof(bound);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&bound), &length);
    // Read back from the socket because port 0 lets the system choose; m_port then holds the port
    // really in use.
    m_port = ntohs(bound.sin_port);
    // Has to come before the accept thread is created, which checks m_running and reads m_socket
    // straight away.
    LoopState::of(*this).start(s);
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        m_acceptThread = std::thread(&SocketServer::acceptLoop, this);
    }
    // Clients may already be connecting during this callback; their events stay queued until the
    // work loop starts below.
    if (startCallback) {
        SocketLoop::say("on start");
        startCallback(startAddress(bindAddress).c_str());
    }
    std::shared_ptr<LoopState> inlineState;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        if (ownWorkThread) {
            m_workThread = std::thread([this] { workLoop(nullptr); });
            return true;
        }
        // Stored in the server so that a shutDown on another thread can wait for this loop, and
        // kept locally because the loop may free the server.
        inlineState = std::make_shared<LoopState>();
        m_inlineState = inlineState;
    }
    workLoop(inlineState);
    // The instance is gone now; nothing of it may be touched here.
    return true;
}

void SocketServer::sendOrDrop(SOCKET client, const char *data, int length)
{
    // Never blocks under the client list's lock: a client whose buffer is
    // full does not read, and is ended (its receive thread then removes it)
    // rather than freezing the server.
    const ssize_t sent = ::send(client, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A short count, say 600 of 1024 bytes, is a failure too: the remaining 424 are kept nowhere,
    // so the client would see a cut message.
    if (sent == length)
        return;
    SocketLoop::say("send error!");
    if (sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK)
        ::shutdown(client, SHUT_RDWR);
}

// A number no longer in the list is skipped without a report to the caller. receiveLoop removes
// and closes a client under the same lock, so the socket cannot be closed or its number reused
// during the send.
void SocketServer::sendMessage(SOCKET client, const char *data, int length)
{
    if (data == nullptr || length <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    for (SOCKET c : m_clients) {
        if (c == client) {
            sendOrDrop(c, data, length);
            return;
        }
    }
}

void SocketServer::sendMessage(const char *data, int length)
{
    if (data == nullptr || length <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    // A client that fails does not keep the later ones from getting the message.
    for (SOCKET c : m_clients)
        sendOrDrop(c, data, length);
}

// The caller holds m_threadsMutex. A running keep-alive thread is left alone; one whose flag says
// that it has timed out is replaced when the next client connects.
void SocketServer::startKeepAlive()
{
    if (m_keepAliveThread.joinable() && m_keepAliveDone && !*m_keepAliveDone)
        return;
    SocketLoop::endThread(m_keepAliveThread); // one that has ended: no wait
    // The thread holds its own share, since shutDown resets m_keepAliveDone before joining and the
    // flag must still exist when the thread sets it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_keepAliveDone = done;
    m_keepAliveThread = std::thread([this, done] { keepAliveLoop(done); });
}

// The caller holds m_threadsMutex. Run for each new client, so that the handles of departed ones
// do not pile up until shutDown. Only threads that have set their flag are joined, which keeps the
// accept loop from waiting on a live client.
void SocketServer::reapReceivers()
{
    for (auto it = m_receivers.begin(); it != m_receivers.end();) {
        if (*it->done) {
            SocketLoop::endThread(it->thread);
            it = m_receivers.erase(it);
        } else {
            ++it;
        }
    }
}

// Holds back the receive thread, so that the kernel's buffer fills and TCP slows the sender down.
// It gives up once m_stopping is set, because the work loop may no longer empty the queue and
// shutDown would wait for this thread forever.
void SocketServer::waitForQueueRoom()
{
    while (!m_stopping) {
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (m_queue.size() < kMaxQueuedChunks)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SocketServer::queueEvent(SocketMessage &&event)
{
    LoopState::of(*this).queueEvent(std::move(event));
}

bool SocketServer::takeEvent(SocketMessage &event)
{
    return LoopState::of(*this).takeEvent(event);
}

void SocketServer::acceptLoop()
{
    SocketLoop::say("accept connect start ");
    while (m_running) {
        const SOCKET listening = m_socket;
        if (listening == kInvalidSocket)
            break;
        const SOCKET client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // beginStop shuts the listening socket down to make accept4 fail; the cleared flag
            // tells that from an ordinary error, after which accepting goes on.
            if (!m_running)
                break;
            SocketLoop::say("accept error!");
            continue;
        }
        SocketLoop::say("new connect!");
        {
            // Listed before the connect event is queued, so that connectCallback can already send
            // to the client.
            std::lock_guard<std::mutex> lock(m_clientsMutex);
            m_clients.push_back(client);
        }
        // Queued before the receive thread exists, which may report the
        // client gone at once.
        if (connectCallback) {
            SocketMessage event;
            event.kind = SocketMessage::Connected;
            event.socket = client;
            queueEvent(std::move(event));
        }
        {
            std::lock_guard<std::mutex> lock(m_threadsMutex);
            // If the flag is still set here, the client was listed before beginStop cleared it, so
            // shutDown's pass over the list reaches it and wakes its recv. If not, no thread is
            // made and shutDown closes the socket.
            if (!m_running) {
                break;
            }
            reapReceivers();
            auto done = std::make_shared<std::atomic<bool>>(false);
            m_receivers.push_back(Receiver{std::thread(&SocketServer::receiveLoop, this, client, done), done});
            startKeepAlive();
        }
    }
    SocketLoop::say("accept connect end");
}

void SocketServer::receiveLoop(SOCKET client, std::shared_ptr<std::atomic<bool>> done)
{
    // Sets the flag on every way out of the function and after the other work is done, so that
    // reapReceivers hardly waits in its join.
    struct MarkDone
    {
        std::atomic<bool> &flag;
        ~MarkDone() { flag = true; }
    } markDone{*done};
    SocketLoop::say("recv " + std::to_string(client));
    char buffer[SocketLoop::kChunk];
    while (true) {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        // Zero is an orderly close by the peer and a negative value an error; both end the client
        // the same way.
        if (n <= 0) {
            // During a stop the socket is left to shutDown, which closes it after the join;
            // closing it here as well would close the number twice.
            if (m_stopping)
                break;
            SocketLoop::say("recv " + std::to_string(client) + " error!");
            {
                // A closed client leaves the list, so that its number, once
                // reused by the system, is never written to by mistake. Its
                // event is queued while the number is still its own: a new
                // client given the same number is reported after it.
                std::lock_guard<std::mutex> socketLock(m_socketMutex);
                // The locks nest as socket, clients, then the queue's inside queueEvent; code that
                // needs more than one of them has to keep that order.
                std::lock_guard<std::mutex> lock(m_clientsMutex);
                m_clients.remove(client);
                if (disconnectCallback) {
                    SocketMessage event;
                    event.kind = SocketMessage::Closed;
                    event.socket = client;
                    queueEvent(std::move(event));
                }
                ::close(client);
            }
            break;
        }
        if (messageCallback) {
            // Each receive makes one event of at most 1024 bytes, so 2500 bytes take at least
            // three, and messageCallback has to put longer messages together itself.
            waitForQueueRoom();
            SocketMessage event;
            event.kind = SocketMessage::Data;
            event.socket = client;
            // Copied, because the next recv overwrites the buffer.
            event.data.assign(buffer, buffer + n);
            queueEvent(std::move(event));
        }
    }
}

void SocketServer::workLoop(std::shared_ptr<LoopState> inlineState)
{
    SocketLoop loop = LoopState::of(*this);
    const bool freeMe = loop.runWork(
        [this, &loop](SocketMessage &event) {
            if (event.kind == SocketMessage::Closed) {
                if (disconnectCallback)
                    disconnectCallback(event.socket);
            } else if (event.kind == SocketMessage::Data && messageCallback) {
                const char *data = event.data.data();
                int length = static_cast<int>(event.data.size());
                // Leading keep-alives are answered; what follows them in the
                // same chunk is data.
                for (int n = loop.skipKeepAlives(data, length); n > 0; --n)
                    sendMessage(event.socket, SocketLoop::kKeepAlive, SocketLoop::kKeepAliveLength);
                // A chunk made up of keep-alives alone never reaches the callback.
                if (length > 0)
                    messageCallback(event.socket, data, length);
            } else if (event.kind == SocketMessage::Connected && connectCallback) {
                connectCallback(event.socket);
            }
            // Read after the callback has returned, since the callback may just have called
            // destroyInstance.
            return m_destroyRequested ? SocketLoop::Step::FreeOwner : SocketLoop::Step::Next;
        },
        "WorkFunc quit");
    if (freeMe)
        delete this; // joins the other threads, detaches this one
    // Uses only the shared state, as the server may be freed by now. It comes after the last use
    // of the members, because finish() lets a waiting shutDown go on to free them.
    if (inlineState)
        inlineState->finish();
}

// The missed count is shared by all clients, so a keep-alive from any one of them puts off the
// time-out for the whole server. The callback is copied to a local so that the function object
// outlives a server it destroys.
void SocketServer::keepAliveLoop(std::shared_ptr<std::atomic<bool>> done)
{
    const bool timedOut = LoopState::of(*this).awaitTimeout(nullptr);
    *done = true;
    if (!timedOut)
        return;
    // The callback may destroy the server: nothing of it is touched
    // afterwards.
    const std::function<void()> callback = timeoutCallback;
    if (callback)
        callback();
}
