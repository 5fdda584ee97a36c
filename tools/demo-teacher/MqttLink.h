#pragma once

#include <mqtt/async_client.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace schoolsim {
class ShutdownSignal;
}

namespace demoteacher {

class TeacherLog;

// The teacher's connection to the signalling broker: logs in, listens on
// one topic, publishes with QoS 1. When the broker goes away it reconnects
// by itself and listens again; what is published meanwhile is kept (up to
// a bound) and sent once the broker is back.
class MqttLink : public virtual mqtt::callback
{
public:
    struct Settings
    {
        std::string url;
        std::string user;
        std::string password;
        std::string clientId;
        std::string listenTopic;
    };
    // Called on the client library's thread with each heard payload that is
    // not larger than kMaxHeardBytes.
    using Heard = std::function<void(const std::string &payload)>;

    static constexpr size_t kMaxHeardBytes = 64 * 1024;
    static constexpr int kMaxBuffered = 200;

    MqttLink(Settings settings, TeacherLog &log, Heard heard);
    ~MqttLink() override;
    MqttLink(const MqttLink &) = delete;
    MqttLink &operator=(const MqttLink &) = delete;

    // Connects and subscribes, trying again until it works or `stop` is set;
    // true once connected and subscribed.
    bool start(const schoolsim::ShutdownSignal &stop);
    // Hands a payload over for sending (at once when connected, else when
    // the connection is back); false when it cannot be kept.
    bool publish(const std::string &topic, const std::string &payload);
    // Ends the connection; no reconnect follows. Safe to call twice.
    void stop();

private:
    void connected(const std::string &cause) override;
    void connection_lost(const std::string &cause) override;
    void message_arrived(mqtt::const_message_ptr message) override;
    void delivery_complete(mqtt::delivery_token_ptr) override {}
    void subscribe();

    Settings m_settings;
    TeacherLog &m_log;
    Heard m_heard;
    std::unique_ptr<mqtt::async_client> m_client;
    std::mutex m_stopLock;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_lostReported{false};
};

} // namespace demoteacher
