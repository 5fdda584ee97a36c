#pragma once

#include <MQTTAsync.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

// A plain client of the Paho asynchronous C library, as a program that
// speaks MQTT without the SDK would write it: connect, subscribe, send
// messages at QoS 0, and a callback for arriving messages. Disconnected and
// destroyed when the object goes away.
class PahoCClient
{
public:
    using Arrived = std::function<void(const std::string &payload)>;

    PahoCClient(const std::string &serverUri, const std::string &clientId, Arrived arrived);
    ~PahoCClient();
    PahoCClient(const PahoCClient &) = delete;
    PahoCClient &operator=(const PahoCClient &) = delete;

    // Clean session, the given keep-alive; true once the broker accepted.
    bool connect(const std::string &user, const std::string &password, int keepAliveSeconds);
    // True once the broker acknowledged the subscription (QoS 1).
    bool subscribe(const std::string &topic);
    // Queues the message (QoS 0, not retained); with `waitSent`, returns
    // once the library has written it. False when the library refused it.
    bool publish(const std::string &topic, const std::string &payload, bool waitSent);

private:
    static int onMessage(void *context, char *topicName, int topicLen, MQTTAsync_message *message);
    static void onConnected(void *context, MQTTAsync_successData *);
    static void onConnectFailed(void *context, MQTTAsync_failureData *);
    static void onSent(void *context, MQTTAsync_successData *);
    static void onSendFailed(void *context, MQTTAsync_failureData *);

    MQTTAsync m_client = nullptr;
    Arrived m_arrived;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_connectOutcome = 0;  // guarded by m_mutex: 0 pending, 1 connected, -1 failed
    long m_sendsAsked = 0;     // guarded by m_mutex: sends that wait for their outcome
    long m_sendsDone = 0;      // guarded by m_mutex: outcomes of those sends
    bool m_sendFailed = false; // guarded by m_mutex
};
