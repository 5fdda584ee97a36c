#pragma once

#include <httplib.h>
#include <json/value.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace schoolsim {

// The school's notification socket on a listener of its own: RFC 6455 on
// the path "/websocket", answering the sub-protocol "INTERACT" when asked.
// It keeps what the clients send and, on a test's request, sends a text to
// every connected client. Steered through the control paths below
// "/__sim/ws". Each connection has a thread, joined once the connection has
// ended; at most kMaxConnections are served at once, at most kMaxPerPeer
// of them for one peer (one local user, or one address): a further one is
// closed at once, so that no user holds every connection. A handshake that
// does not arrive in time ends its connection.
class WebSocketService
{
public:
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr std::size_t kMaxPerPeer = 16;
    static constexpr int kHandshakeTimeoutMs = 5000;

    WebSocketService() = default;
    ~WebSocketService();
    WebSocketService(const WebSocketService &) = delete;
    WebSocketService &operator=(const WebSocketService &) = delete;

    // Binds a free port on host; false with a message on failure.
    bool start(const std::string &host, std::string &error);
    int port() const { return m_port; }
    // Closes the listener and every connection (those still in their
    // handshake too) and joins the threads.
    void stop();
    // For tests: a shorter wait for a handshake.
    void setHandshakeTimeout(int milliseconds) { m_handshakeTimeoutMs = milliseconds; }
    // The connection threads held now (ended ones not yet joined included).
    std::size_t threadCount() const;

    static bool claims(const std::string &path);
    void serve(const httplib::Request &request, httplib::Response &response);

private:
    struct Connection
    {
        int fd = -1; // closed and -1 once the connection has ended (under m_mutex)
        std::atomic<bool> ended{false};
        std::string peer; // peerKey(), once it is needed (under m_mutex)
        bool peerKnown = false;
        std::mutex writeMutex;
    };
    struct Worker
    {
        std::shared_ptr<Connection> connection;
        std::thread thread;
    };

    void acceptLoop();
    // True when the peer of the new connection holds kMaxPerPeer already;
    // the peers are looked up only once that many connections are served.
    // Called with m_mutex held.
    bool peerFull(Connection &connection);
    // Joins the threads of ended connections; called with m_mutex held.
    void reapEnded();
    void serveConnection(std::shared_ptr<Connection> connection);
    void closeConnection(Connection &connection);
    bool handshake(Connection &connection);
    void record(const char *kind, const std::string &text);
    int push(const std::string &text);
    Json::Value state() const;

    int m_listenFd = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_handshakeTimeoutMs{kHandshakeTimeoutMs};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::vector<Worker> m_workers;
    Json::Value m_messages{Json::arrayValue};
    Json::Value m_handshakes{Json::arrayValue};
};

} // namespace schoolsim
