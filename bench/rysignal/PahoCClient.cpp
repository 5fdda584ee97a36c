/*
 * Turns the Paho C library's asynchronous calls into blocking ones that return a bool. connect,
 * and publish with waitSent, start a request and sleep on m_wake until a static callback records
 * the outcome under m_mutex; subscribe uses the library's own wait on a token. Each callback finds
 * its object through the context pointer. Arriving payloads go straight to m_arrived on the
 * library's thread. connect must succeed before subscribe or publish can.
 */
#include "PahoCClient.h"

#include <chrono>
#include <thread>

namespace {
constexpr unsigned long kWaitMs = 10000;
}

PahoCClient::PahoCClient(const std::string &serverUri, const std::string &clientId, Arrived arrived)
    : m_arrived(std::move(arrived))
{
    if (MQTTAsync_create(&m_client, serverUri.c_str(), clientId.c_str(), MQTTCLIENT_PERSISTENCE_NONE, nullptr)
        != MQTTASYNC_SUCCESS) {
        // Null marks a failed creation; the other methods and the destructor test for it.
        m_client = nullptr;
        return;
    }
    MQTTAsync_setCallbacks(m_client, this, nullptr, &PahoCClient::onMessage, nullptr);
}

PahoCClient::~PahoCClient()
{
    if (!m_client)
        return;
    if (MQTTAsync_isConnected(m_client)) {
        MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer;
        options.timeout = 1000;
        MQTTAsync_disconnect(m_client, &options);
        // The disconnect call only starts the work, so poll for up to 200 x 10 ms = 2 s before
        // destroying the handle.
        for (int i = 0; i < 200 && MQTTAsync_isConnected(m_client); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MQTTAsync_destroy(&m_client);
}

bool PahoCClient::connect(const std::string &user, const std::string &password, int keepAliveSeconds)
{
    if (!m_client)
        return false;
    MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer;
    options.keepAliveInterval = keepAliveSeconds;
    options.cleansession = 1;
    options.username = user.c_str();
    options.password = password.c_str();
    options.connectTimeout = 10;
    options.onSuccess = &PahoCClient::onConnected;
    options.onFailure = &PahoCClient::onConnectFailed;
    options.context = this;
    {
        // Reset before the request starts: the callback may run before MQTTAsync_connect returns,
        // and a later reset would wipe its result. The lock is released again because the callback
        // needs it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connectOutcome = 0;
    }
    if (MQTTAsync_connect(m_client, &options) != MQTTASYNC_SUCCESS)
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    // An outcome recorded before this wait ends it at once; after a timeout the value is still 0,
    // which returns false.
    m_wake.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return m_connectOutcome != 0; });
    return m_connectOutcome == 1;
}

bool PahoCClient::subscribe(const std::string &topic)
{
    if (!m_client)
        return false;
    MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
    if (MQTTAsync_subscribe(m_client, topic.c_str(), 1, &response) != MQTTASYNC_SUCCESS)
        return false;
    return MQTTAsync_waitForCompletion(m_client, response.token, kWaitMs) == MQTTASYNC_SUCCESS;
}

bool PahoCClient::publish(const std::string &topic, const std::string &payload, bool waitSent)
{
    if (!m_client)
        return false;
    MQTTAsync_message message = MQTTAsync_message_initializer;
    message.payload = const_cast<char *>(payload.data());
    message.payloadlen = static_cast<int>(payload.size());
    message.qos = 0;
    message.retained = 0;
    MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
    if (!waitSent)
        return MQTTAsync_sendMessage(m_client, topic.c_str(), &message, &response) == MQTTASYNC_SUCCESS;
    // The library's outcome callbacks wake the wait (its own
    // MQTTAsync_waitForCompletion polls in steps of many milliseconds).
    response.onSuccess = &PahoCClient::onSent;
    response.onFailure = &PahoCClient::onSendFailed;
    response.context = this;
    long ticket = 0;
    {
        // The ticket is the value m_sendsDone must reach for this send. With three sends finished,
        // the next gets ticket 4 and its callback raises m_sendsDone from 3 to 4. It is taken
        // before sending because the callback may come first.
        std::lock_guard<std::mutex> lock(m_mutex);
        ticket = ++m_sendsAsked;
    }
    if (MQTTAsync_sendMessage(m_client, topic.c_str(), &message, &response) != MQTTASYNC_SUCCESS) {
        // A refused send gets no callback, so its ticket is given back. Otherwise, after a refused
        // ticket 4, the next send would wait for 5 while m_sendsDone only reached 4.
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_sendsAsked;
        return false;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_sendsDone >= ticket; });
    return m_sendsDone >= ticket && !m_sendFailed;
}

void PahoCClient::onSent(void *context, MQTTAsync_successData *)
{
    auto *self = static_cast<PahoCClient *>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    ++self->m_sendsDone;
    self->m_wake.notify_all();
}

void PahoCClient::onSendFailed(void *context, MQTTAsync_failureData *)
{
    auto *self = static_cast<PahoCClient *>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // A failure counts as an outcome too, so the waiter wakes now instead of after the full
    // timeout.
    ++self->m_sendsDone;
    self->m_sendFailed = true;
    self->m_wake.notify_all();
}

int PahoCClient::onMessage(void *context, char *topicName, int, MQTTAsync_message *message)
{
    auto *self = static_cast<PahoCClient *>(context);
    // Copy by length, since an MQTT payload has no terminating zero, and before the message is
    // freed.
    const std::string payload(static_cast<const char *>(message->payload), static_cast<size_t>(message->payloadlen));
    MQTTAsync_freeMessage(&message);
    MQTTAsync_free(topicName);
    if (self->m_arrived)
        self->m_arrived(payload);
    // Nonzero tells the library the message was taken; with that, freeing the message and topic is
    // this callback's job.
    return 1;
}

void PahoCClient::onConnected(void *context, MQTTAsync_successData *)
{
    auto *self = static_cast<PahoCClient *>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_connectOutcome = 1;
    self->m_wake.notify_all();
}

void PahoCClient::onConnectFailed(void *context, MQTTAsync_failureData *)
{
    auto *self = static_cast<PahoCClient *>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_connectOutcome = -1;
    self->m_wake.notify_all();
}
