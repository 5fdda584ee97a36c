/*
 * Records the broker's traffic on the MQTT library's callback thread while the test thread
 * searches the record, with m_mutex guarding the list between them. Messages are only ever
 * appended, also across a stop and a new start, so an index or a count taken earlier keeps its
 * meaning. A start counts as done only after an echo has made the whole round through the broker.
 */
#include "MqttTap.h"

#include <mqtt/async_client.h>
#include <thread>
#include <unistd.h>

namespace {
// The tap keeps at most this many messages (a lesson sends some hundreds).
constexpr size_t kMaxMessages = 100000;
} // namespace

MqttTap::MqttTap() = default;

MqttTap::~MqttTap()
{
    stop();
}

bool MqttTap::start(int port, const std::string &user, const std::string &password, int timeoutMs)
{
    stop();
    m_client = std::make_unique<mqtt::async_client>("tcp://127.0.0.1:" + std::to_string(port),
                                                    "kwo-e2e-tap-" + std::to_string(::getpid()));
    m_client->set_message_callback([this](mqtt::const_message_ptr message) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_messages.size() < kMaxMessages)
            m_messages.push_back({message->get_topic(), message->to_string()});
    });
    // A clean session leaves no subscription behind at the broker, so it has to be made anew on
    // each connection, the automatic reconnects included. Both handlers are set before connecting
    // so that neither misses the first events.
    m_client->set_connected_handler([this](const std::string &) { subscribe(); });
    mqtt::connect_options options;
    options.set_user_name(user);
    options.set_password(password);
    options.set_clean_session(true);
    options.set_keep_alive_interval(5);
    options.set_automatic_reconnect(1, 2);
    try {
        if (!m_client->connect(options)->wait_for(std::chrono::milliseconds(timeoutMs)))
            return false;
    } catch (const mqtt::exception &) {
        return false;
    }
    return echo(timeoutMs);
}

bool MqttTap::echo(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string topic = "kwo-e2e/echo/" + std::to_string(++m_echoes);
    // The subscription may not be in force yet when the first echo goes out, and that echo is then
    // lost. So a new one is published after each second without an answer; the numbered topic
    // keeps answers to earlier calls from counting.
    while (std::chrono::steady_clock::now() < deadline) {
        const size_t from = count();
        try {
            if (m_client && m_client->is_connected())
                m_client->publish(topic, "echo", 4, 1, false);
        } catch (const mqtt::exception &) {
        }
        if (waitFor([&](const Message &m) { return m.topic == topic; }, from, 1000) >= 0)
            return true;
    }
    return false;
}

void MqttTap::subscribe()
{
    try {
        // The result is not waited for here, since this runs in the library's callback; echo()
        // shows whether it took effect.
        m_client->subscribe("#", 1);
    } catch (const mqtt::exception &) {
    }
}

void MqttTap::stop()
{
    if (!m_client)
        return;
    try {
        if (m_client->is_connected())
            m_client->disconnect()->wait_for(std::chrono::seconds(5));
    } catch (const mqtt::exception &) {
    }
    m_client.reset();
}

// The list is searched before the clock is read, so even a timeout of 0 looks once. The match runs
// with m_mutex held and must not call count() or messages(), which would lock it again.
int MqttTap::waitFor(const std::function<bool(const Message &)> &match, size_t from, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (size_t i = from; i < m_messages.size(); ++i) {
                if (match(m_messages[i]))
                    return int(i);
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

size_t MqttTap::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

std::vector<MqttTap::Message> MqttTap::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}
