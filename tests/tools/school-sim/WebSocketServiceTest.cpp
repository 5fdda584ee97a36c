#include "ChildProcess.h"
#include "school-sim/WebSocketService.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using schoolsim::WebSocketService;

namespace {

// A connection to 127.0.0.1:port; -1 when it could not be made.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        timeval wait{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The first line of the answer to a handshake (whose head is read whole);
// empty when the server closed the connection without one.
std::string handshake(int fd)
{
    const std::string request = "GET /websocket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return std::string();
    std::string answer;
    char c = 0;
    while (answer.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
        answer.push_back(c);
    return answer.substr(0, answer.find("\r\n"));
}

// True when the server ends the connection (within the receive wait),
// closing or resetting it.
bool endedByServer(int fd)
{
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

template <typename Condition>
bool waitFor(Condition condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// This test program's own path.
std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

// Over the bound of a peer a connection is closed at once; one that ends
// makes room.
TEST(WebSocketServiceTest, LiveConnectionsAreBoundedPerPeer)
{
    WebSocketService service;
    std::string error;
    ASSERT_TRUE(service.start("127.0.0.1", error)) << error;
    std::vector<int> live;
    for (std::size_t i = 0; i < WebSocketService::kMaxPerPeer; ++i) {
        live.push_back(connectTo(service.port()));
        ASSERT_EQ(handshake(live.back()), "HTTP/1.1 101 Switching Protocols") << i;
    }
    const int refused = connectTo(service.port());
    ASSERT_GE(refused, 0);
    EXPECT_TRUE(endedByServer(refused));
    ::close(refused);
    EXPECT_LE(service.threadCount(), WebSocketService::kMaxPerPeer);

    ::close(live.back());
    live.pop_back();
    bool admitted = false;
    for (int attempt = 0; attempt < 200 && !admitted; ++attempt) {
        const int fd = connectTo(service.port());
        admitted = handshake(fd) == "HTTP/1.1 101 Switching Protocols";
        if (admitted)
            live.push_back(fd);
        else
            ::close(fd);
        if (!admitted)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(admitted);
    for (const int fd : live)
        ::close(fd);
    service.stop();
}

// In a process of another user: opens as many connections as the server
// serves in all, prints how many it holds and holds them until it is ended.
TEST(WebSocketPeerHolder, Child)
{
    const char *port = std::getenv("KWO_WS_HOLD_PORT");
    if (!port)
        GTEST_SKIP() << "started by WebSocketServiceTest.AnotherUserCannotHoldEveryConnection";
    std::vector<int> held;
    for (std::size_t i = 0; i < WebSocketService::kMaxConnections; ++i) {
        const int fd = connectTo(std::atoi(port));
        if (fd >= 0 && handshake(fd) == "HTTP/1.1 101 Switching Protocols")
            held.push_back(fd);
        else if (fd >= 0)
            ::close(fd);
    }
    std::printf("held %zu\n", held.size());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

// Another local user who opens every connection the server serves holds
// only a peer's share: this user's client still connects.
TEST(WebSocketServiceTest, AnotherUserCannotHoldEveryConnection)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process of another user";
    WebSocketService service;
    std::string error;
    ASSERT_TRUE(service.start("127.0.0.1", error)) << error;
    setenv("KWO_WS_HOLD_PORT", std::to_string(service.port()).c_str(), 1);
    testsupport::ChildProcess other;
    const bool started = other.start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                          selfPath(), "--gtest_filter=WebSocketPeerHolder.Child"});
    unsetenv("KWO_WS_HOLD_PORT");
    ASSERT_TRUE(started);
    std::string line;
    for (int i = 0; i < 10 && line.rfind("held ", 0) != 0; ++i)
        line = other.readLine(10000);
    ASSERT_EQ(line.rfind("held ", 0), 0u) << line;
    EXPECT_LE(std::stoul(line.substr(5)), WebSocketService::kMaxPerPeer);
    const int own = connectTo(service.port());
    EXPECT_EQ(handshake(own), "HTTP/1.1 101 Switching Protocols");
    ::close(own);
    other.stop();
    service.stop();
}

// A peer that never sends its handshake is let go after the wait.
TEST(WebSocketServiceTest, SilentHandshakeTimesOut)
{
    WebSocketService service;
    service.setHandshakeTimeout(200);
    std::string error;
    ASSERT_TRUE(service.start("127.0.0.1", error)) << error;
    const int fd = connectTo(service.port());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(endedByServer(fd));
    ::close(fd);
}

// The school server as a program, with its two ports.
struct RunningSim
{
    RunningSim()
    {
        if (!process.start(KWO_SCHOOL_SIM_PROGRAM, {"--host", "127.0.0.1", "--port", "0"}))
            return;
        for (int i = 0; i < 50 && port < 0; ++i) {
            const std::string line = process.readLine(200);
            const int number = line.empty() ? -1 : std::atoi(line.c_str() + line.rfind(':') + 1);
            if (line.rfind("school-sim websocket on", 0) == 0)
                port = number;
            else if (line.rfind("school-sim listening on", 0) == 0)
                httpPort = number;
        }
    }
    // The notification socket's state (GET /__sim/ws).
    Json::Value state()
    {
        httplib::Client control("127.0.0.1", httpPort);
        const auto answer = control.Get("/__sim/ws");
        Json::Value value;
        std::istringstream in(answer ? answer->body : std::string());
        Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr);
        return value;
    }
    // The process's address space in KiB.
    long addressSpaceKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(process.pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                return std::atol(line.c_str() + 7);
        return -1;
    }

    testsupport::ChildProcess process;
    int port = -1;
    int httpPort = -1;
};

// Many short connections one after the other: the threads of those that
// ended are joined, so that their stacks do not pile up until the server
// can start no thread any more.
TEST(WebSocketServiceTest, EndedConnectionsAreReclaimed)
{
    RunningSim sim;
    ASSERT_GT(sim.port, 0);
    // A connection the server ends at once, as over its bound of a peer
    // while the threads of those just closed are still being joined (on a
    // loaded machine), is made again.
    const auto shortConnections = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::string answer;
            EXPECT_TRUE(waitFor([&] {
                const int fd = connectTo(sim.port);
                answer = handshake(fd);
                ::close(fd);
                return !answer.empty();
            }));
            ASSERT_EQ(answer, "HTTP/1.1 101 Switching Protocols") << i;
        }
    };
    shortConnections(20);
    const long before = sim.addressSpaceKiB();
    ASSERT_GT(before, 0);
    shortConnections(600);
    // Each thread kept would keep a stack of several MiB.
    EXPECT_LT(sim.addressSpaceKiB() - before, 1024L * 1024) << "KiB added by 600 ended connections";
    EXPECT_TRUE(waitFor([&] {
        ::close(connectTo(sim.port));
        return sim.state()["threads"].asUInt() <= 2;
    })) << sim.state()["threads"].asUInt()
        << " threads held";
}

// SIGTERM ends the server while peers hold their handshakes and
// connections open: every connection is closed, the server exits by itself.
TEST(WebSocketServiceTest, TermEndsTheServerWhilePeersHoldHandshakes)
{
    RunningSim sim;
    ASSERT_GT(sim.port, 0);
    ASSERT_GT(sim.httpPort, 0);
    const int open = connectTo(sim.port);
    ASSERT_EQ(handshake(open), "HTTP/1.1 101 Switching Protocols");
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i)
        silent.push_back(connectTo(sim.port));
    // The server has taken the silent ones before it is told to end.
    EXPECT_TRUE(waitFor([&] { return sim.state()["threads"].asInt() == 4; }));
    EXPECT_EQ(sim.process.terminate(20000), 0) << "school-sim did not end by itself";
    EXPECT_TRUE(endedByServer(open));
    for (const int fd : silent) {
        EXPECT_TRUE(endedByServer(fd));
        ::close(fd);
    }
    ::close(open);
}
