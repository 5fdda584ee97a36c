/*
 * Keeps one broker connection that publishes payloads and passes what arrives on the listen topic
 * to the Heard callback. start connects and subscribes, trying again until that works or the stop
 * flag is set; later losses are mended by the client's automatic reconnect, after which connected
 * subscribes again. The callbacks run on the client's threads, so m_stopped, which stop sets for
 * good, is what tells them and publish to do nothing more.
 */
#include "demo-teacher/MqttLink.h"

#include "school-sim/ShutdownSignal.h"
#include "demo-teacher/TeacherLog.h"

#include <chrono>

namespace demoteacher {

MqttLink::MqttLink(Settings settings, TeacherLog &log, Heard heard)
    : m_settings(std::move(settings))
    , m_log(log)
    , m_heard(std::move(heard))
{
    // No persistence: what waits for the broker lives in memory only.
    m_client = std::make_unique<mqtt::async_client>(m_settings.url, m_settings.clientId, kMaxBuffered, nullptr);
    m_client->set_callback(*this);
}

MqttLink::~MqttLink()
{
    stop();
    // The client's threads end here, before the members they reach.
    m_client.reset();
}

bool MqttLink::start(const schoolsim::ShutdownSignal &stop)
{
    mqtt::connect_options options;
    options.set_user_name(m_settings.user);
    options.set_password(m_settings.password);
    // With a clean session the broker forgets the subscription when the connection ends, which is
    // why connected has to subscribe each time.
    options.set_clean_session(true);
    options.set_keep_alive_interval(std::chrono::seconds(10));
    options.set_connect_timeout(std::chrono::seconds(3));
    options.set_automatic_reconnect(std::chrono::seconds(1), std::chrono::seconds(2));
    bool reported = false;
    while (!stop.triggered()) {
        try {
            mqtt::token_ptr connecting = m_client->connect(options);
            if (connecting->wait_for(std::chrono::seconds(5))) {
                mqtt::token_ptr subscribing = m_client->subscribe(m_settings.listenTopic, 1);
                // Waiting for the broker's answer means that true is returned only once the topic
                // is being listened to.
                if (subscribing->wait_for(std::chrono::seconds(5)))
                    return true;
            }
        } catch (const mqtt::exception &e) {
            if (!reported)
                m_log.write("cannot reach the broker yet (" + std::string(e.what()) + "); trying again");
            reported = true;
        }
        try {
            // An attempt that connected but did not finish subscribing is ended here, so the next
            // round starts from a closed connection.
            if (m_client->is_connected())
                m_client->disconnect()->wait_for(std::chrono::seconds(2));
        } catch (const mqtt::exception &) {
        }
        stop.sleepFor(std::chrono::milliseconds(500));
    }
    return false;
}

bool MqttLink::publish(const std::string &topic, const std::string &payload)
{
    if (m_stopped)
        return false;
    try {
        // Quality of service 1 may deliver a message more than once, and it is not retained for
        // later subscribers. True means handed to the client, not yet delivered.
        m_client->publish(topic, payload.data(), payload.size(), 1, false);
        return true;
    } catch (const mqtt::exception &e) {
        m_log.write("a message could not be handed to the broker link: " + std::string(e.what()));
        return false;
    }
}

void MqttLink::stop()
{
    std::lock_guard<std::mutex> lock(m_stopLock);
    // The exchange lets only the first call disconnect; the lock makes a second caller wait until
    // that is done.
    if (m_stopped.exchange(true))
        return;
    try {
        if (m_client->is_connected())
            m_client->disconnect(std::chrono::milliseconds(500))->wait_for(std::chrono::seconds(3));
    } catch (const mqtt::exception &e) {
        m_log.write("the broker connection did not end cleanly: " + std::string(e.what()));
    }
    // The callbacks see m_stopped and do nothing more; the client itself
    // (with any reconnect under way) ends when the link is destroyed.
}

void MqttLink::connected(const std::string &)
{
    if (m_stopped)
        return;
    // False on the first connection, so the line is written only after a reported loss.
    if (m_lostReported.exchange(false))
        m_log.write("broker connection back; listening again");
    subscribe();
}

void MqttLink::connection_lost(const std::string &)
{
    if (m_stopped)
        return;
    m_lostReported = true;
    m_log.write("broker connection lost; reconnecting");
}

void MqttLink::message_arrived(mqtt::const_message_ptr message)
{
    if (m_stopped || !message)
        return;
    const mqtt::binary_ref &payload = message->get_payload_ref();
    if (payload.size() > kMaxHeardBytes) {
        m_log.write("a message of " + std::to_string(payload.size()) + " bytes was too large to read");
        return;
    }
    m_heard(payload.str());
}

void MqttLink::subscribe()
{
    try {
        // The answer is not waited for: this runs inside a client callback, and blocking there
        // would hold up the thread that brings it.
        m_client->subscribe(m_settings.listenTopic, 1);
    } catch (const mqtt::exception &e) {
        m_log.write("cannot listen on the room's topic: " + std::string(e.what()));
    }
}

} // namespace demoteacher
