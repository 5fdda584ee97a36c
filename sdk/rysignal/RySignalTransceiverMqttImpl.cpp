// The transceiver's lifetime and settings: its configuration, its event
// handlers and their error reports, and its release.
#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace RYL {

namespace {
constexpr const char *kModule = "signalTransceiver";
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

void RySignalTransceiverMqttImpl::notifyError(int32_t code, const std::string &message)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    for (IRySignalTransceiverEventHandler *handler : m_eventHandlers) {
        if (handler)
            handler->onError(code, message.c_str());
    }
    writeLog(record("error").add("errCode", code).add("errMsg", message), 5);
}

} // namespace RYL
