#pragma once

#include <mqtt/async_client.h>

#include <memory>
#include <string>

// A member of the room for a test: listens on the topic the teacher
// publishes on and can send on the one the teacher listens to.
class RoomListener
{
public:
    RoomListener(std::string url, std::string user, std::string password, std::string topic);
    ~RoomListener();
    RoomListener(const RoomListener &) = delete;
    RoomListener &operator=(const RoomListener &) = delete;

    // Connects and subscribes; true once the broker acknowledged both.
    bool connect();
    // The next payload heard, empty when none came in time.
    std::string next(int timeoutMs);
    bool publish(const std::string &topic, const std::string &payload);
    void disconnect();

private:
    std::string m_url;
    std::string m_user;
    std::string m_password;
    std::string m_topic;
    std::unique_ptr<mqtt::async_client> m_client;
};
