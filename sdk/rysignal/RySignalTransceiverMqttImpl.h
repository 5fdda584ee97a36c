#pragma once

#include "rysignal/DispatchTable.h"
#include "rysignal/RyElapsedTimer.h"

#include "rysignal/IRySignalTransceiver.h"
#include "rysignal/RySignalExport.h"

#include <mqtt/async_client.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RyLogParams;

namespace RYL {

// The MQTT transceiver over Paho's asynchronous client. It keeps a table of
// topics and their message handlers, subscribes them again after every
// connection, routes arriving messages (exact topic, then MQTT filters, then
// the point-to-point handler for topics containing "p2p"), publishes text
// payloads, reports states, warnings and errors to the event handlers and,
// when asked to, reconnects by itself through a worker thread.
//
// Locks: `m_stateMutex` guards the state changes, the event handlers and
// their notifications; `m_tableMutex` guards both topic tables;
// `m_dispatchMutex` is held while a message is routed and handed to its
// handler; `m_workerMutex` guards the worker's wake-up and stop flags;
// `m_clientMutex` guards the client pointer, the configuration and the
// connect options. Only `m_dispatchMutex` is ever held while another is
// taken (the table lookup, and whatever a message handler calls), and no
// library call is made with one of the others held.
//
// Its members are defined in RySignalTransceiverMqttImpl.cpp (lifetime and
// settings) and in RySignalTransceiverMqttClient.cpp (the library clients),
// RySignalTransceiverMqttConnection.cpp (the connection state machine),
// RySignalTransceiverMqttReconnect.cpp (the reconnect worker) and
// RySignalTransceiverMqttMessages.cpp (subscriptions, publishing, routing).
class RYSIGNAL_API RySignalTransceiverMqttImpl : public IRySignalTransceiver,
                                                 public mqtt::callback,
                                                 public mqtt::iaction_listener
{
public:
    RySignalTransceiverMqttImpl();
    ~RySignalTransceiverMqttImpl() override;
    RySignalTransceiverMqttImpl(const RySignalTransceiverMqttImpl &) = delete;
    RySignalTransceiverMqttImpl &operator=(const RySignalTransceiverMqttImpl &) = delete;

    void init(RyTransceiverConfig config) override;
    void connect() override;
    void reconnect() override;
    void disconnect() override;
    void registerEventHandler(IRySignalTransceiverEventHandler *handler) override;
    int32_t getConnectState() override;
    void publish(const char *topic, const char *payload) override;
    void subscribe(const char *topic, IRySignalTransceiverMessageHandler *handler) override;
    void unsubscribe(const char *topic, void *reserved) override;
    void setAutoReconnect(bool enable) override;
    bool getAutoReconnect() override;
    int32_t release() override;

    // Pause of the reconnect worker before each attempt (5000 ms by default).
    void setReconnectPauseMs(int ms);
    int reconnectPauseMs() const;

private:
    using ClientPtr = std::shared_ptr<mqtt::async_client>;
    using HandlerMap = std::map<std::string, IRySignalTransceiverMessageHandler *>;

    // Time-out of the library's connect, disconnect and publish.
    static constexpr int kConnectTimeoutSeconds = 10;

    // mqtt::callback
    void connected(const std::string &cause) override;
    void connection_lost(const std::string &cause) override;
    void message_arrived(mqtt::const_message_ptr msg) override;
    // mqtt::iaction_listener
    void on_failure(const mqtt::token &token) override;
    void on_success(const mqtt::token &token) override;

    ClientPtr currentClient();
    bool isCurrentClient(const mqtt::iasync_client *client);
    // Detaches, disconnects and destroys a client that is no longer current.
    void retireClient(ClientPtr client);
    // A new client for the configuration, with this object as its callback.
    ClientPtr makeClient(const RyTransceiverConfig &config);
    // Puts a fresh client in place of `old` (still current and not
    // connected) and retires `old`, ending any attempt it has under way.
    void replaceUnconnectedClient(ClientPtr old);
    // Destroys the retired clients that nobody else holds; needs m_retiredMutex.
    void reapRetired();

    void setupTrace();
    static mqtt::connect_options makeConnectOptions(const RyTransceiverConfig &config);

    void doSubscribe();
    // Waits until no message handler is running on another thread.
    void waitForDispatch();

    void setConnectState(int32_t newState, const std::string &cause);
    // State 5 after a requested disconnect, reported once.
    void markDisconnected();
    void notifyError(int32_t code, const std::string &message);
    void notifyReconnecting();

    void startReconnectWorker();
    void stopReconnectWorker();
    // Stops the worker and lets a later loss start a new one.
    void endReconnectWorker();
    void reconnectLoop();
    // Ask the client to reconnect; false when the library refused.
    bool attemptReconnect(const ClientPtr &client);

    RyTransceiverConfig configCopy() const;
    static RyLogParams record(const char *event);
    static void writeLog(const RyLogParams &params, int level);

    std::vector<IRySignalTransceiverEventHandler *> m_eventHandlers;
    RyTransceiverConfig m_config;
    std::atomic<int32_t> m_state{0};
    std::atomic<bool> m_autoReconnect{false};
    mqtt::connect_options m_connectOptions;

    mutable std::mutex m_clientMutex;
    ClientPtr m_client;

    std::mutex m_tableMutex;
    HandlerMap m_subscriptions;
    rysignal::DispatchTable m_dispatchTable;
    std::recursive_mutex m_dispatchMutex;

    std::mutex m_stateMutex;
    std::atomic<int32_t> m_reconnectCount{0};
    // True from release until the next init: late library callbacks of the
    // released client change nothing.
    std::atomic<bool> m_released{false};

    std::mutex m_workerMutex;
    std::condition_variable m_workerWakeup;
    std::thread m_reconnectThread;
    std::atomic<bool> m_workerRunning{false};
    bool m_wakePending = false; // guarded by m_workerMutex
    bool m_workerStop = false;  // guarded by m_workerMutex
    std::atomic<int> m_reconnectPauseMs{5000};

    std::atomic<bool> m_reconnecting{false};
    // True from the start of a connection attempt until its outcome is handled.
    std::atomic<bool> m_attemptOpen{false};
    // True from a requested disconnect until its state 5 is reported.
    std::atomic<bool> m_disconnectOpen{false};
    // Held while state 5 of a requested disconnect is set and reported: the
    // second of the two that mark it (the caller of disconnect, the
    // library's listener) returns only once the first has.
    std::recursive_mutex m_disconnectMarkMutex;
    rysignal::RyElapsedTimer m_attemptTimer;
    // True from a disconnect asked while the link was down until the next
    // connect: no connection is reported in between.
    std::atomic<bool> m_closedWhileDown{false};
    // Retired clients still held by a library thread; see retireClient.
    std::mutex m_retiredMutex;
    std::vector<ClientPtr> m_retired;
};

} // namespace RYL
