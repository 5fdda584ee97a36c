// The transceiver's connection state machine: connect, reconnect on request
// and disconnect, the library's reports of their outcomes, of connections and
// of losses, and the state changes they make.
#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "rycommon/RyLogParams.h"

#include <mutex>

namespace RYL {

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

void RySignalTransceiverMqttImpl::notifyReconnecting()
{
    // Called with m_stateMutex held.
    for (IRySignalTransceiverEventHandler *handler : m_eventHandlers) {
        if (handler)
            handler->onWarning(RY_SIGNAL_WARN_RECONNECTING, "rconnecting");
    }
    writeLog(record("warning").add("warncode", RY_SIGNAL_WARN_RECONNECTING).add("warnMsg", "rconnecting"), 4);
}

} // namespace RYL
