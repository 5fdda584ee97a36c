// The transceiver's messages: the topic tables with their subscriptions,
// publishing, and the routing of arriving messages to their handlers.
#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "rycommon/RyLogParams.h"

#include <chrono>
#include <mutex>

namespace RYL {

namespace {
constexpr int kSubscribeQos = 1;
constexpr int kPublishQos = 0;
// Largest message text handed on; a classroom message is a few kilobytes.
constexpr size_t kMaxPayloadBytes = 1024 * 1024;
} // namespace

void RySignalTransceiverMqttImpl::publish(const char *topic, const char *payload)
{
    const ClientPtr client = currentClient();
    if (!client || !topic || !client->is_connected())
        return;
    try {
        auto message = mqtt::make_message(topic, payload ? payload : "", kPublishQos, false);
        // Bounded: a send the library still held when the link dropped may
        // never be completed, and the caller (the heartbeat) must not hang
        // the release that waits for it.
        if (!client->publish(message, nullptr, *this)->wait_for(std::chrono::seconds(kConnectTimeoutSeconds))) {
            const std::string text = "Error:publish not completed";
            notifyError(RY_SIGNAL_ERR_PUBLISH, text);
            writeLog(record("publish").add("errCode", RY_SIGNAL_ERR_PUBLISH).add("errMsg", text), 3);
        }
    } catch (const mqtt::exception &e) {
        const std::string text = std::string("Error:") + e.what();
        notifyError(RY_SIGNAL_ERR_PUBLISH, text);
        writeLog(record("publish").add("errCode", RY_SIGNAL_ERR_PUBLISH).add("errMsg", text), 3);
    }
}

void RySignalTransceiverMqttImpl::subscribe(const char *topic, IRySignalTransceiverMessageHandler *handler)
{
    const std::string name = topic ? topic : "";
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        if (!name.empty())
            m_subscriptions[name] = handler;
        m_dispatchTable.set(name, handler);
    }
    if (name.empty())
        return;
    const ClientPtr client = currentClient();
    if (!client || !client->is_connected())
        return; // subscribed when the next connection is reported
    try {
        client->subscribe(name, kSubscribeQos, nullptr, *this, mqtt::subscribe_options());
        writeLog(record("subscribe").add("topic", name), 3);
    } catch (const mqtt::exception &e) {
        // The topic stays stored and is subscribed again after the next connection.
        notifyError(RY_SIGNAL_ERR_SUBSCRIBE, std::string("Error:") + e.what());
    }
}

void RySignalTransceiverMqttImpl::unsubscribe(const char *topic, void * /*reserved*/)
{
    const std::string name = topic ? topic : "";
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        if (!name.empty())
            m_subscriptions.erase(name);
        m_dispatchTable.remove(name);
    }
    if (!name.empty()) {
        const ClientPtr client = currentClient();
        if (client && client->is_connected()) {
            try {
                client->unsubscribe(name, nullptr, *this);
            } catch (const mqtt::exception &e) {
                notifyError(RY_SIGNAL_ERR_UNSUBSCRIBE, std::string("Error:") + e.what());
            }
        }
    }
    // The removed handler is not running on another thread once we return.
    waitForDispatch();
    writeLog(record("unsubscribe").add("topic", name), 3);
}

void RySignalTransceiverMqttImpl::message_arrived(mqtt::const_message_ptr msg)
{
    if (!msg)
        return;
    const std::string &topic = msg->get_topic();
    // c_str(): a payload with a NUL byte reaches the handler up to that byte.
    const std::string &payload = msg->get_payload_str();
    if (payload.size() > kMaxPayloadBytes) {
        writeLog(record("msg ariv")
                     .add("topic", topic)
                     .add("bytes", static_cast<long long>(payload.size()))
                     .add("reason", "too large"),
                 4);
        return;
    }
    std::lock_guard<std::recursive_mutex> dispatching(m_dispatchMutex);
    IRySignalTransceiverMessageHandler *handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        handler = m_dispatchTable.find(topic);
    }
    if (handler)
        handler->onMessage(topic.c_str(), payload.c_str());
    else
        writeLog(record("msg ariv").add("topic", topic).add("bytes", static_cast<int>(payload.size())), 3);
}

void RySignalTransceiverMqttImpl::doSubscribe()
{
    const ClientPtr client = currentClient();
    if (!client)
        return;
    std::vector<std::string> topics;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        for (const auto &entry : m_subscriptions)
            topics.push_back(entry.first);
    }
    writeLog(record("dosubscribe"), 3);
    std::string list;
    for (const std::string &topic : topics) {
        try {
            client->subscribe(topic, kSubscribeQos, nullptr, *this, mqtt::subscribe_options());
        } catch (const mqtt::exception &e) {
            notifyError(RY_SIGNAL_ERR_SUBSCRIBE, std::string("Error:") + e.what());
        }
        list += topic + ",";
    }
    writeLog(record("dosubscribe").add("topic", list).add("stage", "end"), 3);
}

void RySignalTransceiverMqttImpl::waitForDispatch()
{
    // Recursive: a handler that unsubscribes from inside onMessage passes.
    std::lock_guard<std::recursive_mutex> wait(m_dispatchMutex);
}

} // namespace RYL
