#include "RySignalTransceiverMqttImpl.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyCommonConfig.h"
#include "rycommon/RyLogParams.h"

#include <mqtt/ssl_options.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <sys/stat.h>

namespace RYL {

namespace {
constexpr const char *kModule = "signalTransceiver";
constexpr int kConnectTimeoutSeconds = 10;
constexpr int kSubscribeQos = 1;
constexpr int kPublishQos = 0;
// Largest message text handed on; a classroom message is a few kilobytes.
constexpr size_t kMaxPayloadBytes = 1024 * 1024;
// How long a retirement waits for a client still in use by another thread
// before it parks the client.
constexpr auto kClientInUseWait = std::chrono::seconds(1);

bool startsWithNoCase(const std::string &text, const char *prefix)
{
    const std::string p(prefix);
    if (text.size() < p.size())
        return false;
    return std::equal(p.begin(), p.end(), text.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a))
                                                  == std::tolower(static_cast<unsigned char>(b)); });
}

bool isTlsUri(const std::string &uri)
{
    return startsWithNoCase(uri, "ssl://") || startsWithNoCase(uri, "mqtts://")
        || startsWithNoCase(uri, "wss://");
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Paho sets up its process-wide state with the first client and ends it with
// the last. Setting it up again starts its allocation records afresh, and a
// few allocations still recorded when the last client went are never freed:
// each lesson after the first would leave them behind. A client that is never
// connected (it starts no thread and opens nothing) keeps that state for the
// life of the process; it is never destroyed, so that no client of ours can
// outlive it at exit.
std::atomic<const mqtt::async_client *> libraryStateHolder{nullptr};

void holdLibraryState()
{
    static std::once_flag once;
    std::call_once(once, [] {
        libraryStateHolder = new mqtt::async_client("tcp://127.0.0.1:1", "kwo-library-state",
                                                    static_cast<mqtt::iclient_persistence *>(nullptr));
    });
}
} // namespace

RySignalTransceiverMqttImpl::RySignalTransceiverMqttImpl() = default;

RySignalTransceiverMqttImpl::~RySignalTransceiverMqttImpl()
{
    release();
    // Parked clients are let go by the library threads that still hold them.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_retiredMutex);
            reapRetired();
            if (m_retired.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// ---- log helpers -----------------------------------------------------------

RyLogParams RySignalTransceiverMqttImpl::record(const char *event)
{
    RyLogParams params;
    params.add("MOD", kModule).add("EV", event);
    return params;
}

void RySignalTransceiverMqttImpl::writeLog(const RyLogParams &params, int level)
{
    getRyCommonLogInstance()->writeKeyValueLog(params, level);
}

RyTransceiverConfig RySignalTransceiverMqttImpl::configCopy() const
{
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_config;
}

// ---- client ------------------------------------------------------------------

RySignalTransceiverMqttImpl::ClientPtr RySignalTransceiverMqttImpl::currentClient()
{
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_client;
}

bool RySignalTransceiverMqttImpl::isCurrentClient(const mqtt::iasync_client *client)
{
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_client && static_cast<const mqtt::iasync_client *>(m_client.get()) == client;
}

void RySignalTransceiverMqttImpl::retireClient(ClientPtr client)
{
    try {
        client->disable_callbacks();
    } catch (const mqtt::exception &) {
        // The library keeps the callbacks of a connected client; it is
        // disconnected on request below (which reports no loss), and the
        // outcomes of its actions are ignored as it is no longer current.
    }
    try {
        if (client->is_connected())
            client->disconnect()->wait_for(std::chrono::seconds(kConnectTimeoutSeconds));
    } catch (const mqtt::exception &e) {
        writeLog(record("disconnect").add("errCode", RY_SIGNAL_ERR_DISCONNECT)
                     .add("errMsg", std::string("Error:") + e.what()), 3);
    }
    // A publication or a library callback may still hold the client for a
    // moment. It is destroyed on a thread of ours once nobody else holds it,
    // never on one of its own threads and never while in use: one still held
    // after a short wait is parked and destroyed by a later retirement or
    // release (or the destructor).
    const auto deadline = std::chrono::steady_clock::now() + kClientInUseWait;
    while (client.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(m_retiredMutex);
    m_retired.push_back(std::move(client));
    reapRetired();
}

RySignalTransceiverMqttImpl::ClientPtr RySignalTransceiverMqttImpl::makeClient(const RyTransceiverConfig &config)
{
    holdLibraryState();
    auto client = std::make_shared<mqtt::async_client>(config.serverUri, config.clientId,
                                                       static_cast<mqtt::iclient_persistence *>(nullptr));
    client->set_callback(*this);
    return client;
}

void RySignalTransceiverMqttImpl::replaceUnconnectedClient(ClientPtr old)
{
    ClientPtr fresh;
    try {
        fresh = makeClient(configCopy());
    } catch (const std::exception &e) {
        writeLog(record("disconnect").add("errCode", RY_SIGNAL_ERR_DISCONNECT)
                     .add("errMsg", std::string("Error:") + e.what()), 3);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        if (m_client != old)
            return; // an init or release came first
        m_client = fresh;
    }
    retireClient(std::move(old));
}

void RySignalTransceiverMqttImpl::reapRetired()
{
    // Needs m_retiredMutex. No new reference to a retired client can be
    // made, so one held only here stays that way.
    m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                   [](const ClientPtr &client) { return client.use_count() == 1; }),
                    m_retired.end());
}

void RySignalTransceiverMqttImpl::setupTrace()
{
    // The library's trace goes to "<log path>mqtt/mqtt.log". Without a log
    // path no trace is set up, so nothing lands in the working folder.
    const std::string base = getRyCommonLogInstance()->getLogPath();
    if (base.empty())
        return;
    const std::string folder = base + (base.back() == '/' ? "mqtt" : "/mqtt");
    if (!isFolder(folder))
        ::mkdir(folder.c_str(), 0700);
    if (!isFolder(folder))
        return;
    // The environment is written once per process, before the first client
    // exists: other threads (the library's among them) read it unlocked.
    static std::once_flag traceOnce;
    std::call_once(traceOnce, [&folder] {
        ::setenv("MQTT_C_CLIENT_TRACE", (folder + "/mqtt.log").c_str(), 1);
        ::setenv("MQTT_C_CLIENT_TRACE_LEVEL", "ERROR", 1);
    });
}

mqtt::connect_options RySignalTransceiverMqttImpl::makeConnectOptions(const RyTransceiverConfig &config)
{
    mqtt::connect_options options;
    options.set_clean_session(true);
    options.set_user_name(config.userName);
    options.set_password(config.password);
    options.set_connect_timeout(kConnectTimeoutSeconds);
    options.set_automatic_reconnect(config.automaticReconnect);
    options.set_keep_alive_interval(config.keepAliveInterval);
    if (isTlsUri(config.serverUri)) {
        // The broker's certificate and host name are verified against the
        // system's CA store, or against the CA file set in RyCommon.ini.
        mqtt::ssl_options ssl;
        ssl.set_enable_server_cert_auth(true);
        ssl.set_verify(true);
        const std::string caFile = RyCommonConfig::value("Http", "CaFile");
        if (!caFile.empty())
            ssl.set_trust_store(caFile);
        options.set_ssl(std::move(ssl));
    }
    return options;
}

// ---- interface -----------------------------------------------------------------

void RySignalTransceiverMqttImpl::init(RyTransceiverConfig config)
{
    try {
        setupTrace();
        mqtt::connect_options options = makeConnectOptions(config);
        ClientPtr client = makeClient(config);
        ClientPtr previous;
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            m_config = config;
            m_connectOptions = options;
            previous = std::move(m_client);
            m_client = client;
        }
        bool droppedLink = false;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            if (m_released) {
                // A new use after release starts from the idle state.
                m_released = false;
                m_state = RY_SIGNAL_STATE_IDLE;
            }
            droppedLink = previous && m_state == RY_SIGNAL_STATE_CONNECTED;
        }
        {
            std::lock_guard<std::mutex> lock(m_workerMutex);
            m_workerStop = false;
        }
        if (previous)
            retireClient(std::move(previous));
        if (droppedLink) {
            // The connected client is gone with the old configuration: the
            // link is lost as far as the owner can tell, so that it (or the
            // reconnect worker) connects the new client.
            startReconnectWorker();
            setConnectState(RY_SIGNAL_STATE_LOST, "init replaced the client");
        }
        writeLog(record("init").add("keepAliveInterval", config.keepAliveInterval).add("stage", "end"), 3);
    } catch (const std::exception &e) {
        notifyError(RY_SIGNAL_ERR_INIT, std::string("crash:") + e.what());
    }
}

void RySignalTransceiverMqttImpl::connect()
{
    const ClientPtr client = currentClient();
    if (!client)
        return;
    m_closedWhileDown = false;
    m_reconnecting = false;
    const RyTransceiverConfig config = configCopy();
    if (client->is_connected() && m_state == RY_SIGNAL_STATE_CONNECTED) {
        writeLog(record("connect").add("clientId", config.clientId).add("isconnect", "1"), 3);
        return;
    }
    try {
        mqtt::connect_options options;
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            options = m_connectOptions;
        }
        m_attemptTimer.start();
        m_attemptOpen = true;
        client->connect(options, nullptr, *this);
        writeLog(record("connect")
                     .add("clientId", config.clientId)
                     .add("endPoint", config.serverUri)
                     .add("keppAlive", config.keepAliveInterval),
                 3);
    } catch (const mqtt::exception &e) {
        m_attemptOpen = false;
        notifyError(RY_SIGNAL_ERR_CONNECT, std::string("crash:") + e.what());
    }
}

bool RySignalTransceiverMqttImpl::attemptReconnect(const ClientPtr &client)
{
    m_reconnecting = true;
    m_attemptTimer.restart();
    try {
        // A connect with the options of the last connection. The library's
        // own reconnect call reports no outcome once a connection has
        // succeeded, so a failed attempt would never wake the worker again.
        mqtt::connect_options options;
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            options = m_connectOptions;
        }
        m_attemptOpen = true;
        client->connect(options, nullptr, *this);
        return true;
    } catch (const mqtt::exception &e) {
        m_attemptOpen = false;
        writeLog(record("reconnect")
                     .add("errCode", RY_SIGNAL_ERR_RECONNECT)
                     .add("errMsg", std::string("catch crash by network is exception:") + e.what()),
                 3);
        return false;
    }
}

void RySignalTransceiverMqttImpl::reconnect()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_state == RY_SIGNAL_STATE_CLOSED)
            return;
    }
    if (const ClientPtr client = currentClient())
        attemptReconnect(client);
    const RyTransceiverConfig config = configCopy();
    writeLog(record("reconnect")
                 .add("clientId", config.clientId)
                 .add("endPoint", config.serverUri)
                 .add("keppAlive", config.keepAliveInterval),
             3);
}

void RySignalTransceiverMqttImpl::disconnect()
{
    writeLog(record("disconnect"), 3);
    ClientPtr client = currentClient();
    if (!client || !client->is_connected()) {
        // Asked while the link is down (a kick-out during an outage): no
        // reconnect attempt follows, and the link is closed. The client may
        // still have an attempt under way (ours, or the library's own
        // automatic reconnect) that would reach the broker with this
        // session's id once it is back: it is retired, and a fresh client
        // waits for the next connect.
        m_closedWhileDown = true;
        endReconnectWorker();
        if (client) {
            replaceUnconnectedClient(std::move(client));
            setConnectState(RY_SIGNAL_STATE_CLOSED, "use disconnect");
        }
        return;
    }
    try {
        m_disconnectOpen = true;
        client->disconnect(nullptr, *this)->wait();
        // The library may wake this wait before its listener has run: state 5
        // is in place (and reported once) when disconnect returns.
        markDisconnected();
        writeLog(record("disconnect").add("stage", "end"), 3);
    } catch (const mqtt::exception &e) {
        m_disconnectOpen = false;
        const std::string message = std::string("Error:") + e.what();
        notifyError(RY_SIGNAL_ERR_DISCONNECT, message);
        writeLog(record("disconnect").add("errCode", RY_SIGNAL_ERR_DISCONNECT).add("errMsg", message), 3);
    }
}

void RySignalTransceiverMqttImpl::registerEventHandler(IRySignalTransceiverEventHandler *handler)
{
    writeLog(record("registerEventHandler").add("isNull", handler == nullptr), 3);
    // The library's callbacks were attached to the client by init, so every
    // registration, before or after init, receives the events.
    // A handler registered again (a second init of its owner) is kept once.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (std::find(m_eventHandlers.begin(), m_eventHandlers.end(), handler) == m_eventHandlers.end())
        m_eventHandlers.push_back(handler);
}

int32_t RySignalTransceiverMqttImpl::getConnectState()
{
    return m_state;
}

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

void RySignalTransceiverMqttImpl::setAutoReconnect(bool enable)
{
    writeLog(record("setAutoReconnect").add("reconnect", enable), 3);
    m_autoReconnect = enable;
}

bool RySignalTransceiverMqttImpl::getAutoReconnect()
{
    return m_autoReconnect;
}

int32_t RySignalTransceiverMqttImpl::release()
{
    writeLog(record("release"), 3);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_eventHandlers.clear();
        m_state = RY_SIGNAL_STATE_CLOSED;
        m_reconnectCount = 0;
        m_autoReconnect = false;
        m_released = true;
    }
    writeLog(record("release").add("step", "release ptrThread"), 3);

    // The worker ends before the client it uses goes away.
    stopReconnectWorker();

    ClientPtr client;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        client = std::move(m_client);
    }
    if (client)
        retireClient(std::move(client));

    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        m_subscriptions.clear();
        m_dispatchTable.clear();
    }
    waitForDispatch();
    {
        std::lock_guard<std::mutex> lock(m_retiredMutex);
        reapRetired();
    }
    writeLog(record("release").add("stage", "end"), 3);
    return 0;
}

void RySignalTransceiverMqttImpl::setReconnectPauseMs(int ms)
{
    m_reconnectPauseMs = std::max(0, ms);
}

int RySignalTransceiverMqttImpl::reconnectPauseMs() const
{
    return m_reconnectPauseMs;
}

// ---- library callbacks ----------------------------------------------------------

void RySignalTransceiverMqttImpl::on_failure(const mqtt::token &token)
{
    if (m_released || !isCurrentClient(token.get_client()))
        return;
    // The library may report the outcome of one connect twice; the first
    // report counts.
    if (token.get_type() == mqtt::token::Type::CONNECT && !m_attemptOpen.exchange(false))
        return;
    const int type = static_cast<int>(token.get_type());
    writeLog(record("error")
                 .add("errType", type)
                 .add("errCode", token.get_return_code())
                 .add("iscomplete", token.is_complete())
                 .add("reasonCode", static_cast<int>(token.get_reason_code())),
             5);
    switch (token.get_type()) {
    case mqtt::token::Type::CONNECT:
        writeLog(record(m_reconnecting ? "reconnectFail" : "connectFail")
                     .add("errMsg", std::to_string(token.get_return_code()))
                     .add("reasonCode", static_cast<int>(token.get_reason_code())),
                 5);
        if (m_autoReconnect)
            startReconnectWorker();
        else
            notifyError(RY_SIGNAL_ERR_CONNECT, "connect faile");
        break;
    case mqtt::token::Type::SUBSCRIBE:
        notifyError(RY_SIGNAL_ERR_SUBSCRIBE, "subscribe faile");
        break;
    case mqtt::token::Type::PUBLISH:
        notifyError(RY_SIGNAL_ERR_PUBLISH, "publish faile");
        break;
    case mqtt::token::Type::UNSUBSCRIBE:
        notifyError(RY_SIGNAL_ERR_UNSUBSCRIBE, "unsubscripe faile");
        break;
    case mqtt::token::Type::DISCONNECT:
        notifyError(RY_SIGNAL_ERR_DISCONNECT, "disconnect faile");
        break;
    }
}

void RySignalTransceiverMqttImpl::on_success(const mqtt::token &token)
{
    if (m_released || !isCurrentClient(token.get_client()))
        return;
    switch (token.get_type()) {
    case mqtt::token::Type::CONNECT:
        if (!m_attemptOpen.exchange(false))
            break;
        writeLog(record(m_reconnecting ? "reconnnectSuccess" : "connnectSuccess")
                     .add("duration", static_cast<long long>(m_attemptTimer.elapsedMs())),
                 3);
        break;
    case mqtt::token::Type::DISCONNECT:
        markDisconnected();
        break;
    default:
        break;
    }
}

void RySignalTransceiverMqttImpl::markDisconnected()
{
    // Recursive: a state handler that disconnects again from inside its
    // call passes.
    std::lock_guard<std::recursive_mutex> lock(m_disconnectMarkMutex);
    if (m_disconnectOpen.exchange(false))
        setConnectState(RY_SIGNAL_STATE_CLOSED, "use disconnect");
}

void RySignalTransceiverMqttImpl::connected(const std::string &cause)
{
    if (m_released)
        return;
    if (m_closedWhileDown) {
        // An attempt that was under way when the link was closed: it is
        // ended rather than reported.
        if (const ClientPtr client = currentClient()) {
            try {
                client->disconnect();
            } catch (const mqtt::exception &) {
            }
        }
        return;
    }
    doSubscribe();
    setConnectState(RY_SIGNAL_STATE_CONNECTED, cause);
}

void RySignalTransceiverMqttImpl::connection_lost(const std::string &cause)
{
    if (m_released)
        return;
    writeLog(record("connectLost"), 3);
    startReconnectWorker();
    setConnectState(RY_SIGNAL_STATE_LOST, cause);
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

// ---- helpers ---------------------------------------------------------------------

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

void RySignalTransceiverMqttImpl::setConnectState(int32_t newState, const std::string &cause)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_released)
        return;
    if (newState == RY_SIGNAL_STATE_CONNECTED)
        m_reconnectCount = 0;
    writeLog(record("onConnectStateChanged")
                 .add("preState", static_cast<int>(m_state))
                 .add("curState", newState)
                 .add("msg", cause),
             3);
    m_state = newState;
    for (IRySignalTransceiverEventHandler *handler : m_eventHandlers) {
        if (handler)
            handler->onConnectStateChanged(newState);
    }
}

void RySignalTransceiverMqttImpl::notifyError(int32_t code, const std::string &message)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    for (IRySignalTransceiverEventHandler *handler : m_eventHandlers) {
        if (handler)
            handler->onError(code, message.c_str());
    }
    writeLog(record("error").add("errCode", code).add("errMsg", message), 5);
}

void RySignalTransceiverMqttImpl::notifyReconnecting()
{
    // Called with m_stateMutex held.
    for (IRySignalTransceiverEventHandler *handler : m_eventHandlers) {
        if (handler)
            handler->onWarning(RY_SIGNAL_WARN_RECONNECTING, "rconnecting");
    }
    writeLog(record("warning").add("warncode", RY_SIGNAL_WARN_RECONNECTING).add("warnMsg", "rconnecting"), 4);
}

// ---- reconnect worker --------------------------------------------------------------

void RySignalTransceiverMqttImpl::startReconnectWorker()
{
    if (!m_autoReconnect)
        return;
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        if (m_workerStop)
            return;
        if (m_workerRunning) {
            // Kept until the worker looks at it, also during its pause or attempt.
            m_wakePending = true;
            m_workerWakeup.notify_all();
            return;
        }
        finished = std::move(m_reconnectThread);
        m_wakePending = false; // the new worker's first pass serves this wake-up
        m_workerRunning = true;
        m_reconnectThread = std::thread(&RySignalTransceiverMqttImpl::reconnectLoop, this);
    }
    // A worker that ended its loop has nothing left to do; join it.
    if (finished.joinable()) {
        if (finished.get_id() == std::this_thread::get_id())
            finished.detach();
        else
            finished.join();
    }
}

void RySignalTransceiverMqttImpl::stopReconnectWorker()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_workerStop = true;
        m_wakePending = false;
        m_workerWakeup.notify_all();
        worker = std::move(m_reconnectThread);
    }
    if (worker.joinable()) {
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach(); // release from inside a warning handler: the loop ends by itself
        else
            worker.join();
    }
    m_workerRunning = false;
}

void RySignalTransceiverMqttImpl::endReconnectWorker()
{
    stopReconnectWorker();
    // A later loss of a new connection may start a worker again.
    std::lock_guard<std::mutex> lock(m_workerMutex);
    if (!m_released)
        m_workerStop = false;
}

void RySignalTransceiverMqttImpl::reconnectLoop()
{
    auto endWorker = [this]() {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_workerRunning = false;
    };
    for (;;) {
        {
            // The pause holds no state lock: events, registrations and
            // release go on meanwhile; release cuts the pause short.
            std::unique_lock<std::mutex> lock(m_workerMutex);
            if (m_workerStop || m_state == RY_SIGNAL_STATE_CLOSED) {
                m_workerRunning = false;
                return;
            }
            m_workerWakeup.wait_for(lock, std::chrono::milliseconds(m_reconnectPauseMs.load()),
                                    [this]() { return m_workerStop; });
            if (m_workerStop) {
                m_workerRunning = false;
                return;
            }
            // The attempt below serves every wake-up given so far.
            m_wakePending = false;
            if (!m_autoReconnect) {
                m_workerRunning = false;
                return;
            }
        }

        bool attempt = false;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            if (m_state == RY_SIGNAL_STATE_CLOSED) {
                endWorker();
                return;
            }
            if (m_state != RY_SIGNAL_STATE_CONNECTED) {
                attempt = true;
                const int32_t count = ++m_reconnectCount;
                writeLog(record("connect").add("connectRef", count), 3);
                if (m_state != RY_SIGNAL_STATE_RECONNECTING) {
                    m_state = RY_SIGNAL_STATE_RECONNECTING;
                    notifyReconnecting();
                }
            }
        }

        if (attempt) {
            const ClientPtr client = currentClient();
            if (client && !client->is_connected() && !attemptReconnect(client)) {
                endWorker();
                return;
            }
            if (m_reconnectCount > 10)
                m_reconnectCount = 0;
        }

        // Wait for the outcome of the attempt. Should the library never
        // report it, a pass that finds the client still unconnected after
        // twice the connect time-out counts as a failed attempt.
        std::unique_lock<std::mutex> lock(m_workerMutex);
        const bool woken = m_workerWakeup.wait_for(lock, std::chrono::seconds(2 * kConnectTimeoutSeconds),
                                                   [this]() { return m_wakePending || m_workerStop; });
        if (!woken && !m_workerStop) {
            lock.unlock();
            const ClientPtr client = currentClient();
            if (!client || client->is_connected()) {
                lock.lock();
                m_workerWakeup.wait(lock, [this]() { return m_wakePending || m_workerStop; });
            }
        }
    }
}

} // namespace RYL
