/*
 * Holds one MQTT client that queues what arrives on its topic, for next() to hand out one text at
 * a time, and publishes to topics the caller names. connect() must come first: without a client,
 * next() returns an empty string at once and publish() returns false.
 */
#include "RoomListener.h"

#include <chrono>

RoomListener::RoomListener(std::string url, std::string user, std::string password, std::string topic)
    : m_url(std::move(url))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_topic(std::move(topic))
{
}

RoomListener::~RoomListener()
{
    disconnect();
}

bool RoomListener::connect()
{
    disconnect();
    // Gives each connection its own client id, since a broker drops a client when another connects
    // with the same id.
    static int serial = 0;
    m_client = std::make_unique<mqtt::async_client>(m_url, "demo-teacher-test-" + std::to_string(++serial));
    // Starts the queue before subscribing, so that no message delivered right after it is missed.
    m_client->start_consuming();
    mqtt::connect_options options;
    options.set_user_name(m_user);
    options.set_password(m_password);
    options.set_clean_session(true);
    try {
        if (!m_client->connect(options)->wait_for(std::chrono::seconds(5)))
            return false;
        return m_client->subscribe(m_topic, 1)->wait_for(std::chrono::seconds(5));
    } catch (const mqtt::exception &) {
        return false;
    }
}

std::string RoomListener::next(int timeoutMs)
{
    if (!m_client)
        return std::string();
    mqtt::const_message_ptr message;
    // The deadline is checked between waits of 100 ms: a timeout of 250 may take about 300, and
    // one of 0 returns without looking at the queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // A null message tells of a lost connection; go on waiting.
        if (m_client->try_consume_message_for(&message, std::chrono::milliseconds(100)) && message)
            return message->to_string();
    }
    return std::string();
}

bool RoomListener::publish(const std::string &topic, const std::string &payload)
{
    try {
        return m_client
               && m_client->publish(topic, payload.data(), payload.size(), 1, false)->wait_for(std::chrono::seconds(5));
    } catch (const mqtt::exception &) {
        return false;
    }
}

void RoomListener::disconnect()
{
    if (!m_client)
        return;
    try {
        if (m_client->is_connected())
            m_client->disconnect()->wait_for(std::chrono::seconds(2));
        m_client->stop_consuming();
    } catch (const mqtt::exception &) {
        // Gone with the broker already.
    }
    m_client.reset();
}
