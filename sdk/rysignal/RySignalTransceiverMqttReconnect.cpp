// The transceiver's reconnect worker: a thread started on a loss or a failed
// attempt when reconnecting by itself is on, which pauses, attempts and
// waits for the outcome until the link is back, closed or released.
#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "rycommon/RyLogParams.h"

#include <chrono>
#include <mutex>

namespace RYL {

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
