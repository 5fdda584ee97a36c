/*
 * Holds one MQTT session from construction to destruction and publishes on it when asked. The
 * client pointer is stored only after a connect that finished in time, so null stands for a failed
 * start and the other methods test for it. MQTT exceptions end inside each method, so a broker
 * that is away costs the caller only the nudges.
 */
#include "BrokerNudge.h"

#include <mqtt/async_client.h>

#include <unistd.h>

#include <chrono>

namespace calyxtest {

namespace {
constexpr auto kConnectBound = std::chrono::seconds(10);

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

BrokerNudge::BrokerNudge(const std::string &address, const std::string &user, const std::string &password)
    : m_topic("kwo-test/nudge/" + std::to_string(::getpid()))
{
    try {
        auto client = std::make_unique<mqtt::async_client>(address, "kwo-nudge-" + std::to_string(::getpid()),
                                                           static_cast<mqtt::iclient_persistence *>(nullptr));
        mqtt::connect_options options;
        options.set_user_name(user);
        options.set_password(password);
        options.set_clean_session(true);
        options.set_keep_alive_interval(60);
        // A false return means the bound ran out; the local client is then dropped and m_client
        // stays null.
        if (!client->connect(options)->wait_for(kConnectBound))
            return;
        m_client = std::move(client);
    } catch (const mqtt::exception &) {
    }
}

BrokerNudge::~BrokerNudge()
{
    if (!m_client)
        return;
    try {
        if (m_client->is_connected())
            m_client->disconnect()->wait_for(kConnectBound);
    } catch (const mqtt::exception &) {
    }
}

bool BrokerNudge::connected() const
{
    return m_client && m_client->is_connected();
}

void BrokerNudge::nudge()
{
    const long long now = nowMs();
    if (!connected() || now - m_lastMs < 10)
        return;
    // The slot is taken before publishing, so a publish that throws uses it too. After a nudge at
    // 5000 ms, a call at 5009 is dropped and one at 5010 goes out.
    m_lastMs = now;
    try {
        // The broker's acknowledgement (a message of QoS 1) is the traffic
        // that ends the library's wait; nobody listens on the topic.
        m_client->publish(m_topic, "n", 1, 1, false);
    } catch (const mqtt::exception &) {
    }
}

} // namespace calyxtest
