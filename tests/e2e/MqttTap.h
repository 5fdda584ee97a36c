#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mqtt {
class async_client;
}

// Listens to every topic of the run's broker as one more client and keeps
// what it carries, so that a test can see what the program and the demo
// teacher published. It reconnects and subscribes again by itself when the
// broker goes away and comes back on the same port.
class MqttTap
{
public:
    struct Message
    {
        std::string topic;
        std::string payload;
    };

    MqttTap();
    ~MqttTap();
    MqttTap(const MqttTap &) = delete;
    MqttTap &operator=(const MqttTap &) = delete;

    // Connects with the run's broker user and password and subscribes to
    // "#"; true once a message of its own came back (within timeoutMs).
    bool start(int port, const std::string &user, const std::string &password, int timeoutMs);
    void stop();

    // Waits (at most timeoutMs) for a message after the first `from` ones
    // that matches; its index, or -1.
    int waitFor(const std::function<bool(const Message &)> &match, size_t from, int timeoutMs);
    size_t count() const;
    std::vector<Message> messages() const;
    // Publishes a message of its own and waits (at most timeoutMs) until
    // it comes back: the tap is connected and subscribed.
    bool echo(int timeoutMs);

private:
    void subscribe();

    std::unique_ptr<mqtt::async_client> m_client;
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    int m_echoes = 0;
};
