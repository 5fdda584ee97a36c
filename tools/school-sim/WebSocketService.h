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
// "/__sim/ws".
class WebSocketService
{
public:
    WebSocketService() = default;
    ~WebSocketService();
    WebSocketService(const WebSocketService &) = delete;
    WebSocketService &operator=(const WebSocketService &) = delete;

    // Binds a free port on host; false with a message on failure.
    bool start(const std::string &host, std::string &error);
    int port() const { return m_port; }
    // Closes the listener and every connection and joins the threads.
    void stop();

    static bool claims(const std::string &path);
    void serve(const httplib::Request &request, httplib::Response &response);

private:
    struct Connection
    {
        int fd = -1;
        std::mutex writeMutex;
    };

    void acceptLoop();
    void serveConnection(std::shared_ptr<Connection> connection);
    bool handshake(Connection &connection);
    void record(const char *kind, const std::string &text);
    int push(const std::string &text);
    Json::Value state() const;

    int m_listenFd = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::vector<std::thread> m_threads;
    Json::Value m_messages{Json::arrayValue};
    Json::Value m_handshakes{Json::arrayValue};
};

} // namespace schoolsim
