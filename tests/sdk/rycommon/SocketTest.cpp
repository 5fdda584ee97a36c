// Socket client and server on loopback.
#include "rycommon/private/SocketClient.h"
#include "rycommon/private/SocketServer.h"

#include "ChildProcess.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <map>
#include <poll.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using rycommontest::waitFor;

// Thread-safe collected text.
struct Inbox
{
    void add(const char *data, int length)
    {
        std::lock_guard<std::mutex> lock(mutex);
        text.append(data, static_cast<size_t>(length));
    }
    std::string get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return text;
    }
    std::mutex mutex;
    std::string text;
};

// A plain listening socket that accepts and then stays silent, or sends
// what it is told.
class RawPeer
{
public:
    RawPeer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        ::listen(listener, 1);
        socklen_t len = sizeof(a);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RawPeer()
    {
        if (peer >= 0)
            ::close(peer);
        ::close(listener);
    }
    bool accept()
    {
        peer = ::accept(listener, nullptr, nullptr);
        return peer >= 0;
    }
    void send(const std::string &text) { ::send(peer, text.data(), text.size(), MSG_NOSIGNAL); }
    void closePeer()
    {
        ::close(peer);
        peer = -1;
    }
    // Bytes received within timeoutMs.
    std::string receive(int timeoutMs)
    {
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        char buffer[4096];
        const ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

    int listener = -1;
    int peer = -1;
    unsigned short port = 0;
};

// A plain client socket connected to the server on loopback.
int rawConnect(unsigned short port)
{
    const int raw = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(raw, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
        ::close(raw);
        return -1;
    }
    return raw;
}

size_t processThreads()
{
    size_t n = 0;
    if (DIR *d = ::opendir("/proc/self/task")) {
        while (dirent *entry = ::readdir(d))
            n += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(d);
    }
    return n;
}

class RyCommonSocketTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A work loop held by a test's callback is let go first.
        if (!goOnGiven.exchange(true))
            goOn.set_value();
        if (client)
            client->destroy();
        SocketServer::getInstance()->destroyInstance();
    }

    SocketServer *startServer(Inbox &inbox, std::atomic<SOCKET> &lastClient)
    {
        SocketServer *server = SocketServer::getInstance();
        server->setKeepAliveInterval(50);
        server->connectCallback = [&lastClient](SOCKET s) { lastClient = s; };
        server->messageCallback = [&inbox](SOCKET, const char *data, int length) { inbox.add(data, length); };
        EXPECT_TRUE(server->startServer(0, true));
        return server;
    }

    SocketClient *client = nullptr;
    // Everything a callback reads or writes lives as long as the fixture:
    // the server and the client end in TearDown, after the test body's
    // locals are gone (also when an assertion ends the body early).
    Inbox serverInbox, clientInbox, inbox;
    std::atomic<SOCKET> connected{WinsockUser::kInvalidSocket};
    std::atomic<SOCKET> gone{WinsockUser::kInvalidSocket};
    std::atomic<int> clientTimeouts{0}, serverTimeouts{0}, clientClosed{0}, serverClosed{0};
    std::atomic<bool> started{false}, ended{false}, serverEnded{false};
    std::atomic<unsigned short> startPort{0};
    std::string startIp;
    std::atomic<long long> delivered{0};
    // Connection events of the server in the order reported: 'C' or 'D'.
    std::mutex eventsMutex;
    std::vector<std::pair<char, SOCKET>> events;
    std::promise<void> goOn;
    std::shared_future<void> goOnShared = goOn.get_future().share();
    std::atomic<bool> goOnGiven{false};
};

TEST_F(RyCommonSocketTest, MessagesBothWays)
{
    SocketServer *server = SocketServer::getInstance();
    server->startCallback = [this](const char *ip) { startIp = ip; };
    startServer(serverInbox, connected);
    EXPECT_EQ(startIp, "127.0.0.1");
    EXPECT_EQ(SocketServer::getInstance(), server);

    client = SocketClient::create();
    client->messageCallback = [this](const char *data, int length) { clientInbox.add(data, length); };
    ASSERT_TRUE(client->connectServer("127.0.0.1", server->listeningPort(), true));
    ASSERT_TRUE(waitFor([&] { return connected != WinsockUser::kInvalidSocket; }));

    client->sendMessage("hello server", 12);
    ASSERT_TRUE(waitFor([&] { return serverInbox.get() == "hello server"; })) << serverInbox.get();
    server->sendMessage(connected, "to one", 6);
    ASSERT_TRUE(waitFor([&] { return clientInbox.get() == "to one"; })) << clientInbox.get();
    server->sendMessage(" to all", 7);
    ASSERT_TRUE(waitFor([&] { return clientInbox.get() == "to one to all"; })) << clientInbox.get();
    // A socket that is not one of the server's clients gets nothing.
    server->sendMessage(connected + 100, "stray", 5);

    // A message longer than one receive arrives in pieces, all of it.
    const std::string big(5000, 'x');
    client->sendMessage(big.data(), static_cast<int>(big.size()));
    ASSERT_TRUE(waitFor([&] { return serverInbox.get().size() == 12 + big.size(); }));
}

TEST_F(RyCommonSocketTest, KeepAliveHoldsTheConnection)
{
    SocketServer *server = startServer(serverInbox, connected);
    server->timeoutCallback = [this] { ++serverTimeouts; };
    client = SocketClient::create();
    // Periods long enough that a busy machine's pauses stay far from 11
    // missed ones.
    server->setKeepAliveInterval(100);
    client->setKeepAliveInterval(100);
    client->messageCallback = [this](const char *data, int length) { clientInbox.add(data, length); };
    client->timeoutCallback = [this] { ++clientTimeouts; };
    ASSERT_TRUE(client->connectServer("127.0.0.1", server->listeningPort(), true));

    // 25 periods of each side: far beyond 11 misses.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(clientTimeouts, 0);
    EXPECT_EQ(serverTimeouts, 0);
    EXPECT_TRUE(client->isConnected());
    // Keep-alives are answered, never delivered as data.
    EXPECT_EQ(serverInbox.get(), "");
    EXPECT_EQ(clientInbox.get(), "");
}

TEST_F(RyCommonSocketTest, ClientTimesOutAgainstASilentPeer)
{
    RawPeer peer;
    client = SocketClient::create();
    client->setKeepAliveInterval(10);
    client->timeoutCallback = [this] { ++clientTimeouts; };
    client->messageCallback = [](const char *, int) {};
    ASSERT_TRUE(client->connectServer("127.0.0.1", peer.port, true));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitFor([&] { return clientTimeouts == 1; }));
    // The peer saw the keep-alive text, 9 bytes at a time.
    const std::string seen = peer.receive(200);
    EXPECT_EQ(seen.substr(0, 9), "heartbeat");
    // The keep-alive thread ends after one time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(clientTimeouts, 1);
}

TEST_F(RyCommonSocketTest, KeepAliveRunsWhileTheLoopHoldsTheCallersThread)
{
    RawPeer peer;
    SocketClient *held = SocketClient::create();
    held->setKeepAliveInterval(10);
    held->timeoutCallback = [this] { ++clientTimeouts; };
    std::thread caller([this, held, &peer] {
        held->connectServer("127.0.0.1", peer.port, false);
        ended = true;
    });
    EXPECT_TRUE(peer.accept());
    EXPECT_TRUE(waitFor([&] { return clientTimeouts == 1; }));
    EXPECT_FALSE(ended);
    held->destroy(); // ends the loop on the caller's thread
    caller.join();
    EXPECT_TRUE(ended);
}

TEST_F(RyCommonSocketTest, ChunkStartingWithKeepAliveDeliversTheRest)
{
    RawPeer peer;
    client = SocketClient::create();
    client->messageCallback = [this](const char *data, int length) { inbox.add(data, length); };
    ASSERT_TRUE(client->connectServer("127.0.0.1", peer.port, true));
    ASSERT_TRUE(peer.accept());
    peer.send("heartbeatHELLO");
    ASSERT_TRUE(waitFor([&] { return inbox.get() == "HELLO"; })) << inbox.get();
    peer.send("heartbeat");
    peer.send("heartbeat");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer.send("beat");
    ASSERT_TRUE(waitFor([&] { return inbox.get() == "HELLObeat"; })) << inbox.get();
}

TEST_F(RyCommonSocketTest, ServerAnswersKeepAliveAndDeliversWhatFollows)
{
    SocketServer *server = startServer(serverInbox, connected);
    const int raw = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server->listeningPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(raw, reinterpret_cast<sockaddr *>(&a), sizeof(a)), 0);
    ::send(raw, "heartbeatABC", 12, MSG_NOSIGNAL);
    ASSERT_TRUE(waitFor([&] { return serverInbox.get() == "ABC"; })) << serverInbox.get();
    char reply[16] = {0};
    timeval tv{2, 0};
    ::setsockopt(raw, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    EXPECT_EQ(::recv(raw, reply, sizeof(reply), 0), 9);
    EXPECT_STREQ(reply, "heartbeat");
    ::close(raw);
}

TEST_F(RyCommonSocketTest, DisconnectsAreReported)
{
    RawPeer peer;
    client = SocketClient::create();
    client->disconnectCallback = [this] { ++clientClosed; };
    ASSERT_TRUE(client->connectServer("127.0.0.1", peer.port, true));
    ASSERT_TRUE(peer.accept());
    peer.closePeer();
    ASSERT_TRUE(waitFor([&] { return clientClosed == 1; }));
    EXPECT_FALSE(client->isConnected());
    testing::internal::CaptureStdout();
    client->sendMessage("x", 1); // not connected: nothing happens
    testing::internal::GetCapturedStdout();

    // The server reports a client that went away, and forgets it.
    SocketServer *server = startServer(inbox, connected);
    server->disconnectCallback = [this](SOCKET s) { gone = s; };
    SocketClient *other = SocketClient::create();
    ASSERT_TRUE(other->connectServer("127.0.0.1", server->listeningPort(), true));
    ASSERT_TRUE(waitFor([&] { return connected != WinsockUser::kInvalidSocket; }));
    other->destroy();
    ASSERT_TRUE(waitFor([&] { return gone == connected; }));
}

TEST_F(RyCommonSocketTest, ConnectFailureLeavesTheClientUnconnected)
{
    client = SocketClient::create();
    EXPECT_FALSE(
        client->connectServer("127.0.0.1", static_cast<unsigned short>(testsupport::freeLoopbackPort()), true));
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(client->connectServer("not an address", 1, true));
    // The same client connects once there is a server.
    RawPeer peer;
    EXPECT_TRUE(client->connectServer("127.0.0.1", peer.port, true));
    EXPECT_TRUE(peer.accept());
}

TEST_F(RyCommonSocketTest, DestroyFromCallbacksIsSafe)
{
    RawPeer peer;
    SocketClient *c = SocketClient::create();
    c->messageCallback = [this, c](const char *, int) {
        c->destroy();
        ended = true;
    };
    ASSERT_TRUE(c->connectServer("127.0.0.1", peer.port, true));
    ASSERT_TRUE(peer.accept());
    peer.send("bye");
    ASSERT_TRUE(waitFor([&] { return ended.load(); }));
    // The client closed its side.
    EXPECT_TRUE(waitFor([&] { return peer.receive(100).empty(); }));

    RawPeer second;
    SocketClient *t = SocketClient::create();
    t->setKeepAliveInterval(5);
    t->timeoutCallback = [this, t] {
        t->destroy();
        ++clientTimeouts;
    };
    ASSERT_TRUE(t->connectServer("127.0.0.1", second.port, true));
    ASSERT_TRUE(second.accept());
    ASSERT_TRUE(waitFor([&] { return clientTimeouts == 1; }));

    // The server destroyed from its own message callback.
    SocketServer *server = startServer(inbox, connected);
    server->messageCallback = [this](SOCKET, const char *, int) {
        SocketServer::getInstance()->destroyInstance();
        serverEnded = true;
    };
    client = SocketClient::create();
    ASSERT_TRUE(client->connectServer("127.0.0.1", server->listeningPort(), true));
    client->sendMessage("stop", 4);
    ASSERT_TRUE(waitFor([&] { return serverEnded.load(); }));
    EXPECT_NE(SocketServer::getInstance(), nullptr); // a fresh instance
}

TEST_F(RyCommonSocketTest, DestroyInstanceEndsThreadsWithClientsConnected)
{
    SocketServer *server = startServer(inbox, connected);
    const unsigned short port = server->listeningPort();
    client = SocketClient::create();
    client->disconnectCallback = [this] { ++clientClosed; };
    ASSERT_TRUE(client->connectServer("127.0.0.1", port, true));
    ASSERT_TRUE(waitFor([&] { return connected != WinsockUser::kInvalidSocket; }));
    const auto start = std::chrono::steady_clock::now();
    server->destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The client sockets were closed too, and the port is free again.
    ASSERT_TRUE(waitFor([&] { return clientClosed == 1; }));
    EXPECT_FALSE(testsupport::portAccepts(port));
}

TEST_F(RyCommonSocketTest, ServerLoopOnTheCallersThread)
{
    std::thread caller([this] {
        SocketServer *server = SocketServer::getInstance();
        server->startCallback = [this](const char *) {
            startPort = SocketServer::getInstance()->listeningPort();
            started = true;
        };
        server->startServer(0, false);
        ended = true;
    });
    EXPECT_TRUE(waitFor([&] { return started.load(); }));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(testsupport::portAccepts(startPort));
    SocketServer::getInstance()->destroyInstance();
    caller.join();
    EXPECT_TRUE(ended);
}

TEST_F(RyCommonSocketTest, SendRacingACloseNeverReachesAReusedDescriptor)
{
    // The peer goes away while the client sends on another thread: the
    // receive thread closes the socket, and its descriptor may be handed
    // out again at once (here to a local socket pair, whose far end must
    // never see the client's data). The window is narrow; many rounds.
    RawPeer peer;
    client = SocketClient::create();
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(client->connectServer("127.0.0.1", peer.port, true));
        ASSERT_TRUE(peer.accept());
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            while (!stop)
                client->sendMessage("leak", 4);
        });
        peer.closePeer();
        int pairs[8][2];
        int made = 0;
        // Descriptors freed by the close are taken as soon as they are free.
        while (made < 8) {
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pairs[made]), 0);
            ++made;
            if (client->isConnected() && made == 8) {
                for (int i = 0; i < made; ++i) {
                    ::close(pairs[i][0]);
                    ::close(pairs[i][1]);
                }
                made = 0;
            }
        }
        stop = true;
        sender.join();
        for (int i = 0; i < made; ++i) {
            char buffer[16];
            const ssize_t n = ::recv(pairs[i][1], buffer, sizeof(buffer), MSG_DONTWAIT);
            EXPECT_LE(n, 0) << "round " << round;
            ::close(pairs[i][0]);
            ::close(pairs[i][1]);
        }
    }
}

TEST_F(RyCommonSocketTest, ShortConnectionsLeaveNoThreadsBehind)
{
    SocketServer *server = startServer(inbox, connected);
    server->disconnectCallback = [this](SOCKET) { ++serverClosed; };
    // The first connection starts the keep-alive count.
    const int first = rawConnect(server->listeningPort());
    ASSERT_GE(first, 0);
    ::close(first);
    ASSERT_TRUE(waitFor([&] { return serverClosed == 1; }));
    const size_t before = processThreads();
    for (int i = 0; i < 60; ++i) {
        const int raw = rawConnect(server->listeningPort());
        ASSERT_GE(raw, 0);
        ::close(raw);
    }
    ASSERT_TRUE(waitFor([&] { return serverClosed == 61; }));
    // A connection's thread reports the close and then ends: the last few
    // may still be on their way out; a thread left behind never goes.
    EXPECT_TRUE(waitFor([&] { return processThreads() <= before + 2; })) << processThreads() << " vs " << before;
}

// A client that connects and closes at once is reported connected before it
// is reported gone, every time.
TEST_F(RyCommonSocketTest, ConnectedComesBeforeDisconnected)
{
    SocketServer *server = SocketServer::getInstance();
    auto record = [this](char kind, SOCKET s) {
        std::lock_guard<std::mutex> lock(eventsMutex);
        events.emplace_back(kind, s);
    };
    server->connectCallback = [record](SOCKET s) { record('C', s); };
    server->disconnectCallback = [record](SOCKET s) { record('D', s); };
    ASSERT_TRUE(server->startServer(0, true));
    const int rounds = 60;
    for (int i = 0; i < rounds; ++i) {
        const int raw = rawConnect(server->listeningPort());
        ASSERT_GE(raw, 0);
        ::close(raw);
    }
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(eventsMutex);
        return events.size() >= 2 * rounds;
    }));
    std::lock_guard<std::mutex> lock(eventsMutex);
    std::map<SOCKET, char> last;
    for (const auto &event : events) {
        const char before = last.count(event.second) ? last[event.second] : 'D';
        EXPECT_NE(before, event.first) << "socket " << event.second << " reported '" << event.first << "' twice";
        last[event.second] = event.first;
    }
}

TEST_F(RyCommonSocketTest, AClientThatNeverReadsFreezesNeitherSendsNorTheEnd)
{
    SocketServer *server = startServer(inbox, connected);
    const int silent = rawConnect(server->listeningPort());
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(waitFor([&] { return connected != WinsockUser::kInvalidSocket; }));
    const std::string chunk(1 << 20, 'x');
    auto sending = std::async(std::launch::async, [&] {
        for (int i = 0; i < 64; ++i) {
            server->sendMessage(chunk.data(), static_cast<int>(chunk.size()));
            server->sendMessage(connected, chunk.data(), static_cast<int>(chunk.size()));
        }
    });
    ASSERT_EQ(sending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    auto ending = std::async(std::launch::async, [] { SocketServer::getInstance()->destroyInstance(); });
    ASSERT_EQ(ending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ::close(silent);
}

TEST_F(RyCommonSocketTest, ReceivedDataWaitingForTheWorkLoopIsBounded)
{
    SocketServer *server = startServer(inbox, connected);
    // The work loop is held by its first message.
    server->messageCallback = [this](SOCKET, const char *, int length) {
        goOnShared.wait();
        delivered += length;
    };
    const int raw = rawConnect(server->listeningPort());
    ASSERT_GE(raw, 0);
    ::fcntl(raw, F_SETFL, ::fcntl(raw, F_GETFL) | O_NONBLOCK);
    const std::string chunk(64 * 1024, 'y');
    long long sent = 0;
    // Send until the server has stopped taking data for a while.
    while (sent < (64ll << 20)) {
        pollfd entry{raw, POLLOUT, 0};
        if (::poll(&entry, 1, 1000) <= 0)
            break;
        const ssize_t n = ::send(raw, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
    }
    EXPECT_LT(sent, 32ll << 20);
    if (!goOnGiven.exchange(true))
        goOn.set_value();
    ::shutdown(raw, SHUT_WR);
    ASSERT_TRUE(waitFor([&] { return delivered == sent; }, 30000)) << delivered << " of " << sent;
    ::close(raw);
}

} // namespace
