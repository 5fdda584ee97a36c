/*
 * Runs the Paho C++ wrapper synchronously: each operation starts a request and waits on its token
 * for at most kWait. The wrapper's exceptions are turned into a false return, as is a timeout. The
 * object registers itself as the callback, so message_arrived passes payloads on to m_arrived from
 * the library's thread.
 */
#include "PahoCppClient.h"

#include <chrono>

namespace {
constexpr auto kWait = std::chrono::seconds(10);
}

PahoCppClient::PahoCppClient(const std::string &serverUri, const std::string &clientId, Arrived arrived)
    : m_arrived(std::move(arrived))
{
    try {
        // The typed null selects the constructor overload that takes a persistence object, and
        // asks for none.
        m_client = std::make_unique<mqtt::async_client>(serverUri, clientId,
                                                        static_cast<mqtt::iclient_persistence *>(nullptr));
        m_client->set_callback(*this);
    } catch (const mqtt::exception &) {
        m_client.reset();
    }
}

PahoCppClient::~PahoCppClient()
{
    if (!m_client)
        return;
    try {
        // Callbacks go off first so that no message reaches an object being destroyed.
        m_client->disable_callbacks();
        if (m_client->is_connected())
            m_client->disconnect()->wait_for(kWait);
    } catch (const mqtt::exception &) {
    }
}

bool PahoCppClient::connect(const std::string &user, const std::string &password, int keepAliveSeconds)
{
    if (!m_client)
        return false;
    mqtt::connect_options options;
    options.set_clean_session(true);
    options.set_user_name(user);
    options.set_password(password);
    options.set_keep_alive_interval(keepAliveSeconds);
    options.set_connect_timeout(10);
    try {
        // wait_for only tells that the request finished in time, hence the second check.
        return m_client->connect(options)->wait_for(kWait) && m_client->is_connected();
    } catch (const mqtt::exception &) {
        return false;
    }
}

bool PahoCppClient::subscribe(const std::string &topic)
{
    try {
        return m_client && m_client->subscribe(topic, 1)->wait_for(kWait);
    } catch (const mqtt::exception &) {
        return false;
    }
}

bool PahoCppClient::publish(const std::string &topic, const std::string &payload)
{
    try {
        return m_client && m_client->publish(mqtt::make_message(topic, payload, 0, false))->wait_for(kWait);
    } catch (const mqtt::exception &) {
        return false;
    }
}

void PahoCppClient::message_arrived(mqtt::const_message_ptr message)
{
    if (message && m_arrived)
        m_arrived(message->get_payload_str());
}
