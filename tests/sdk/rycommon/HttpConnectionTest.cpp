// Which connections the client's transfers go over, seen from a local
// server that notes the client port of every request.
#include "HttpTestSupport.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rycommontest;
using RYL::HTTP_GET;
using RYL::HttpResponse;

namespace {

class RyCommonHttpConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.Get("/port", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ports.push_back(req.remote_port);
            }
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
    }

    void start()
    {
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        ASSERT_TRUE(waitFor([this] { return server.is_running(); }));
    }

    void TearDown() override
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    std::string url(const std::string &host = "127.0.0.1") const
    {
        return "http://" + host + ":" + std::to_string(port) + "/port";
    }

    // `count` requests one after the other through asyncRequest; the
    // responses in order.
    std::vector<HttpResponse> sendInTurn(RYL::IHttpClient *client, int count, const std::string &host = "127.0.0.1")
    {
        std::vector<HttpResponse> responses;
        for (int i = 0; i < count; ++i) {
            std::mutex doneMutex;
            std::condition_variable doneWake;
            bool done = false;
            client->asyncRequest(request(HTTP_GET, url(host)), [&](HttpResponse response) {
                std::lock_guard<std::mutex> lock(doneMutex);
                responses.push_back(std::move(response));
                done = true;
                doneWake.notify_one();
            });
            std::unique_lock<std::mutex> lock(doneMutex);
            if (!doneWake.wait_for(lock, std::chrono::seconds(15), [&] { return done; }))
                break;
        }
        return responses;
    }

    std::vector<int> seenPorts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ports;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<int> ports; // guarded by mutex
};

TEST_F(RyCommonHttpConnectionTest, AWorkerSendsItsRequestsOverOneConnection)
{
    start();
    ClientHolder client(1);
    const std::vector<HttpResponse> responses = sendInTurn(client.client, 4);
    ASSERT_EQ(responses.size(), 4u);
    for (const auto &response : responses)
        EXPECT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    const std::vector<int> ports = seenPorts();
    ASSERT_EQ(ports.size(), 4u);
    for (int p : ports)
        EXPECT_EQ(p, ports.front());
}

TEST_F(RyCommonHttpConnectionTest, SyncRequestsOpenAConnectionEach)
{
    start();
    ClientHolder client(1);
    for (int i = 0; i < 3; ++i) {
        HttpResponse response;
        client->syncRequest(request(HTTP_GET, url()), &response);
        EXPECT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    }
    const std::vector<int> ports = seenPorts();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_NE(ports[0], ports[1]);
    EXPECT_NE(ports[1], ports[2]);
}

// A server of plain sockets that does with each request what the test says:
// answers it and keeps the connection, answers it and closes the connection,
// or reads it whole and closes the connection without an answer.
class ScriptedServer
{
public:
    // CloseUnread closes as soon as the request's first bytes have come,
    // unread: the client's side of the connection is reset.
    // AnswerPartly: an unfinished status line, then the connection closed.
    enum Action { Answer, AnswerAndClose, CloseUnanswered, CloseUnread, AnswerPartly };
    struct Seen
    {
        std::string method;
        int port;
    };

    explicit ScriptedServer(std::function<Action(int request)> script)
        : m_script(std::move(script))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_listen, 16) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~ScriptedServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            for (int fd : m_connections)
                ::shutdown(fd, SHUT_RDWR);
        }
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread &t : m_threads)
            t.join();
        ::close(m_listen);
    }

    int port() const { return m_port; }
    std::vector<Seen> seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    void acceptLoop()
    {
        for (;;) {
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            const int fd = ::accept(m_listen, reinterpret_cast<sockaddr *>(&peer), &length);
            if (fd < 0)
                return;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                ::close(fd);
                return;
            }
            m_connections.push_back(fd);
            m_threads.emplace_back([this, fd, port = ntohs(peer.sin_port)] { serve(fd, port); });
        }
    }

    // Reads one request whole (head and Content-Length body); its method,
    // empty when the connection ended first.
    static std::string readRequest(int fd, std::string &pending)
    {
        size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return {};
            pending.append(buffer, static_cast<size_t>(n));
        }
        const std::string head = pending.substr(0, end + 4);
        size_t bodyBytes = 0;
        const size_t field = head.find("Content-Length:");
        if (field != std::string::npos)
            bodyBytes = static_cast<size_t>(std::atoi(head.c_str() + field + 15));
        while (pending.size() < head.size() + bodyBytes) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return {};
            pending.append(buffer, static_cast<size_t>(n));
        }
        pending.erase(0, head.size() + bodyBytes);
        return head.substr(0, head.find(' '));
    }

    void serve(int fd, int port)
    {
        std::string pending;
        for (;;) {
            int next;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                next = static_cast<int>(m_seen.size());
            }
            if (pending.empty() && m_script(next) == CloseUnread) {
                pollfd readable{fd, POLLIN, 0};
                if (::poll(&readable, 1, 15000) == 1) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_seen.push_back({"unread", port});
                }
                break;
            }
            const std::string method = readRequest(fd, pending);
            if (method.empty())
                break;
            int index;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                index = static_cast<int>(m_seen.size());
                m_seen.push_back({method, port});
            }
            const Action action = m_script(index);
            if (action == CloseUnanswered)
                break;
            if (action == AnswerPartly) {
                static const char partial[] = "HTTP/1.1 2";
                ::send(fd, partial, sizeof(partial) - 1, MSG_NOSIGNAL);
                break;
            }
            const std::string body = std::to_string(port);
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                      + std::to_string(body.size()) + "\r\n\r\n" + body;
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())
                || action == AnswerAndClose)
                break;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), fd), m_connections.end());
        ::close(fd);
    }

    std::function<Action(int)> m_script;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    bool m_stopping = false;            // guarded by m_mutex
    std::vector<int> m_connections;     // guarded by m_mutex
    std::vector<std::thread> m_threads; // guarded by m_mutex until the acceptor ended
    std::vector<Seen> m_seen;           // guarded by m_mutex
};

// A read, a GET that changes something (sent once), a POST.
enum Send { Get, GetOnce, Post };

// `sends` sent one after the other by one worker; the responses in order.
std::vector<HttpResponse> sendInTurn(RYL::IHttpClient *client, const std::string &url, const std::vector<Send> &sends)
{
    std::vector<HttpResponse> responses;
    for (Send send : sends) {
        std::promise<HttpResponse> answered;
        RYL::HttpRequest r = request(send == Post ? RYL::HTTP_POST : HTTP_GET, url);
        if (send == Post)
            r.setRequestData("{}", 2);
        r.setSentOnce(send == GetOnce);
        client->asyncRequest(r, [&answered](HttpResponse response) { answered.set_value(std::move(response)); });
        std::future<HttpResponse> future = answered.get_future();
        if (future.wait_for(std::chrono::seconds(15)) != std::future_status::ready)
            break;
        responses.push_back(future.get());
    }
    return responses;
}

TEST(RyCommonHttpKeptConnectionTest, AConnectionTheServerClosedIsReplaced)
{
    const struct
    {
        const char *what;
        std::function<ScriptedServer::Action(int)> script;
        std::vector<Send> methods;
        std::vector<bool> succeeded;
        std::vector<std::string> seen; // the requests the server read, in order
    } cases[] = {
        // Every connection closed right after its answer: the worker's next
        // request finds its connection gone.
        {"closed after each answer",
         [](int) { return ScriptedServer::AnswerAndClose; },
         {Get, Get, Get, Get, Get},
         {true, true, true, true, true},
         {"GET", "GET", "GET", "GET", "GET"}},
        // The kept connection closed while the next GET is under way: the GET
        // goes again, once, on a new connection.
        {"closed under a GET",
         [](int request) { return request == 1 ? ScriptedServer::CloseUnanswered : ScriptedServer::Answer; },
         {Get, Get, Get},
         {true, true, true},
         {"GET", "GET", "GET", "GET"}},
        // Nothing back on the new connection either: the GET fails, sent no
        // more than once again.
        {"closed under a GET and its second sending",
         [](int request) {
             return request == 1 || request == 2 ? ScriptedServer::CloseUnanswered : ScriptedServer::Answer;
         },
         {Get, Get, Get},
         {true, false, true},
         {"GET", "GET", "GET", "GET"}},
        // A POST the server read and then closed the connection on may have
        // been acted on: it is sent once, and fails.
        {"closed under a POST",
         [](int request) { return request == 1 ? ScriptedServer::CloseUnanswered : ScriptedServer::Answer; },
         {Get, Post, Get, Post},
         {true, false, true, true},
         {"GET", "POST", "GET", "POST"}},
        {"reset under a GET",
         [](int request) { return request == 1 ? ScriptedServer::CloseUnread : ScriptedServer::Answer; },
         {Get, Get, Get},
         {true, true, true},
         {"GET", "unread", "GET", "GET"}},
        // An unfinished status line, then the close: a read goes again, once.
        {"answered part-way under a GET",
         [](int request) { return request == 1 ? ScriptedServer::AnswerPartly : ScriptedServer::Answer; },
         {Get, Get, Get},
         {true, true, true},
         {"GET", "GET", "GET", "GET"}},
        // A GET that changes something is sent once, as a POST is, however
        // its connection ends; the reads after it are answered.
        {"closed under a GET sent once",
         [](int request) { return request == 1 ? ScriptedServer::CloseUnanswered : ScriptedServer::Answer; },
         {Get, GetOnce, Get, GetOnce},
         {true, false, true, true},
         {"GET", "GET", "GET", "GET"}},
        {"answered part-way under a GET sent once",
         [](int request) { return request == 1 ? ScriptedServer::AnswerPartly : ScriptedServer::Answer; },
         {Get, GetOnce, Get, GetOnce},
         {true, false, true, true},
         {"GET", "GET", "GET", "GET"}},
        {"answered part-way under a POST",
         [](int request) { return request == 1 ? ScriptedServer::AnswerPartly : ScriptedServer::Answer; },
         {Get, Post, Get},
         {true, false, true},
         {"GET", "POST", "GET"}},
        // A new connection that gives nothing back is the server's answer.
        {"nothing on a new connection", [](int) { return ScriptedServer::CloseUnanswered; }, {Get}, {false}, {"GET"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.script);
        ASSERT_GT(server.port(), 0);
        ClientHolder client(1);
        const std::vector<HttpResponse> responses = sendInTurn(
            client.client, "http://127.0.0.1:" + std::to_string(server.port()) + "/port", c.methods);
        ASSERT_EQ(responses.size(), c.methods.size());
        for (size_t i = 0; i < responses.size(); ++i)
            EXPECT_EQ(responses[i].isSucceed(), c.succeeded[i]) << i << " " << responses[i].gerErrorBuffer();
        std::vector<std::string> seen;
        for (const ScriptedServer::Seen &request : server.seen())
            seen.push_back(request.method);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(RyCommonHttpConnectionTest, NothingOfAResolveListOutlivesItsUse)
{
    // A host name known only through the resolve list: once the list is
    // switched off, neither a looked-up name nor a connection made through
    // the list serves the worker's next request.
    start();
    const std::string host = "kwo-route.invalid";
    ClientHolder client(1);
    client->setResolveList({host + ":" + std::to_string(port) + ":127.0.0.1"});
    client->setUseResolveList(1);
    const std::vector<HttpResponse> listed = sendInTurn(client.client, 2, host);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].isSucceed()) << listed[0].gerErrorBuffer();
    EXPECT_TRUE(listed[1].isSucceed()) << listed[1].gerErrorBuffer();

    client->setUseResolveList(2);
    const std::vector<HttpResponse> unlisted = sendInTurn(client.client, 1, host);
    ASSERT_EQ(unlisted.size(), 1u);
    EXPECT_FALSE(unlisted[0].isSucceed());
    EXPECT_EQ(unlisted[0].getResponseCode(), -1);

    client->setUseResolveList(1);
    const std::vector<HttpResponse> again = sendInTurn(client.client, 1, host);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].isSucceed()) << again[0].gerErrorBuffer();
    EXPECT_EQ(seenPorts().size(), 3u);
}

TEST_F(RyCommonHttpConnectionTest, AResolveListChangedWhileWorkersSendIsReadWhole)
{
    // The route is changed from another thread while four workers send:
    // each transfer sees the list as it was set, whole, and is answered
    // while the list is switched on.
    start();
    const std::string host = "kwo-route.invalid";
    const std::string entry = host + ":" + std::to_string(port) + ":127.0.0.1";
    ClientHolder client(4);
    client->setResolveList({entry});
    client->setUseResolveList(1);
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int i = 0; !stop.load(); ++i) {
            client->setResolveList(i % 2 ? std::vector<std::string>{entry}
                                         : std::vector<std::string>{"other.invalid:1:127.0.0.1", entry});
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            for (const HttpResponse &response : sendInTurn(client.client, 10, host))
                answered += response.isSucceed() ? 1 : 0;
        });
    for (std::thread &sender : senders)
        sender.join();
    stop = true;
    changer.join();
    EXPECT_EQ(answered.load(), 40);
}

TEST_F(RyCommonHttpConnectionTest, AStoppedServerFailsTheNextRequestCleanly)
{
    // The server ends the kept connection a second after its answer, so
    // that stopping it does not wait long for it.
    server.set_keep_alive_timeout(1);
    start();
    ClientHolder client(1);
    ASSERT_EQ(sendInTurn(client.client, 1).size(), 1u);
    server.stop();
    thread.join();
    const std::vector<HttpResponse> after = sendInTurn(client.client, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_FALSE(after[0].isSucceed());
    EXPECT_EQ(after[0].getResponseCode(), -1);
}

} // namespace
