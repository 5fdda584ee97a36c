// The transceiver's library clients: made for a configuration with their
// connect options and trace, replaced, retired and destroyed once no library
// thread holds them.
#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyCommonConfig.h"
#include "rycommon/RyLogParams.h"

#include <mqtt/ssl_options.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace RYL {

namespace {
// How long a retirement waits for a client still in use by another thread
// before it parks the client.
constexpr auto kClientInUseWait = std::chrono::seconds(1);

bool startsWithNoCase(const std::string &text, const char *prefix)
{
    const std::string p(prefix);
    if (text.size() < p.size())
        return false;
    return std::equal(p.begin(), p.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool isTlsUri(const std::string &uri)
{
    return startsWithNoCase(uri, "ssl://") || startsWithNoCase(uri, "mqtts://") || startsWithNoCase(uri, "wss://");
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
        writeLog(record("disconnect")
                     .add("errCode", RY_SIGNAL_ERR_DISCONNECT)
                     .add("errMsg", std::string("Error:") + e.what()),
                 3);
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
        writeLog(record("disconnect")
                     .add("errCode", RY_SIGNAL_ERR_DISCONNECT)
                     .add("errMsg", std::string("Error:") + e.what()),
                 3);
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

} // namespace RYL
