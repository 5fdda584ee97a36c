// The signal manager's session: its settings, the resources request that
// configures the transceiver and its topics, and the release that ends it.
#include "rymanager/RySignalManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"
#include "rymanager/SignalBrokerAddress.h"

#include "rycommon/RyLogParams.h"
#include "rysignal/private/RySignal.h"

#include <algorithm>
#include <cstdlib>

namespace RYL {

IRySignalManager::~IRySignalManager() = default;

RyLogParams RySignalManagerImpl::signalRecord(const char *ev)
{
    RyLogParams params;
    params.add("MOD", "signalMgr").add("EV", ev);
    return params;
}

RySignalManagerImpl::RySignalManagerImpl()
{
    writeLog(signalRecord("create"));
}

RySignalManagerImpl::~RySignalManagerImpl()
{
    release();
}

RyBizHttpServiceInterfaceImpl *RySignalManagerImpl::biz()
{
    RyBizHttpServiceInterfaceImpl *service = bizService.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

void RySignalManagerImpl::setBizService(RyBizHttpServiceInterfaceImpl *service)
{
    bizService = service;
}

void RySignalManagerImpl::setHeartBeatCheckPeriodMs(int ms)
{
    heartBeatCheckMs = std::max(1, ms);
}

void RySignalManagerImpl::setReleasePauseMs(int ms)
{
    releasePauseMs = std::max(0, ms);
}

std::string RySignalManagerImpl::topicOf(int32_t type)
{
    std::lock_guard<std::mutex> lock(topicLock);
    auto it = topicTable.find(type);
    if (it == topicTable.end())
        it = topicTable.find(0);
    return it == topicTable.end() ? std::string() : it->second;
}

IRySignalTransceiver *RySignalManagerImpl::getSignalTransceiver()
{
    return transceiver.load();
}

void RySignalManagerImpl::registerSignalEventHandler(IRySignalEventHandler *handler)
{
    eventHandler = handler;
}

void RySignalManagerImpl::unregisterSignalEventHandler(IRySignalEventHandler *)
{
    eventHandler = nullptr;
}

void RySignalManagerImpl::enableSubGroupMessageFilter(bool enable)
{
    writeLog(signalRecord("enableSubGroupMessageFilter"));
    subGroupFilter = enable;
}

void RySignalManagerImpl::init(bool check)
{
    sessionCheck = check;
    init();
}

void RySignalManagerImpl::init()
{
    RyRoomUser current;
    if (!copyCurrentUser(current)) {
        writeLog(signalRecord("init").add("UserInfo", "null"));
        return;
    }
    const RyRoomUser *user = &current;
    {
        std::lock_guard<std::mutex> lock(codeLock);
        nonImCodes.clear();
        imCodes.clear();
    }
    connectCount = 0;
    bReConnectOperation = false;
    lastMessageTime = 0;
    receiving = true;
    // A new session after a release follows the transceiver's states again,
    // so that its connection starts the heartbeat anew.
    if (connectState == kStateReleased)
        connectState = 0;
    writeLog(signalRecord("init"));

    RySignalGetResourceParams context;
    context.appId = sessionAppId;
    context.requestId = makeRequestId();
    context.roomId = user->roomId;
    context.token = sessionTokenCopy();
    context.groupId = user->groupId;
    const std::string requestId = context.requestId;
    const uint64_t session = currentSession.load();
    const uint64_t request = ++resourcesRequest;
    biz()->getSignalResources(context,
                              [this, requestId, session, request](ResponseBase<RySignalGetResourceResponse> &reply) {
                                  onResources(reply.success, reply.message, reply.data, requestId, session, request);
                              });
}

void RySignalManagerImpl::onResources(bool success, const std::string &message, const RySignalGetResourceResponse &data,
                                      const std::string &requestId, uint64_t session, uint64_t request)
{
    // A reply that comes after a release or after a newer init belongs to a
    // session that is over: it must not take over the transceiver.
    if (!sessionLive(session) || resourcesRequest.load() != request) {
        writeLog(signalRecord("onResources").add("reason", "stale reply").add("requestId", requestId));
        return;
    }
    if (!success) {
        failResources(kResourcesFailed, message, requestId);
        return;
    }
    // Resources whose broker no connection can be made to fail the session
    // now, rather than leave its connection retried until the caller's time
    // runs out.
    const std::string fault = signalBrokerAddressFault(data.signalSolution.brokenUrl);
    if (!fault.empty()) {
        failResources(kResourcesUnusable, "signal resources unusable: " + fault, requestId);
        return;
    }
    InitSignalTransceiver(data);
}

void RySignalManagerImpl::failResources(int code, const std::string &message, const std::string &requestId)
{
    logManagerError(code, message, "signalMgr", requestId.c_str(), "GetRecourse");
    if (IRySignalEventHandler *handler = eventHandler.load())
        handler->onError(code, message);
}

void RySignalManagerImpl::InitSignalTransceiver(const RySignalGetResourceResponse &data)
{
    writeLog(signalRecord("InitSignalTransceiver"));
    if (!transceiver.load())
        transceiver = getTransceiver(RY_SIGNAL_TRANSCEIVER_MQTT);
    IRySignalTransceiver *signal = transceiver.load();

    const RyMqttAccess &mqtt = data.signalSolution.mqtt;
    RyTransceiverConfig config;
    config.appId = std::to_string(sessionAppId.load());
    config.userName = mqtt.username;
    config.password = mqtt.password;
    config.clientId = mqtt.clientId;
    config.serverUri = data.signalSolution.brokenUrl;
    config.automaticReconnect = false;
    config.reservedNumber1 = 20;
    config.keepAliveInterval = data.signalSolution.keepAliveTime;

    setSessionUserSid(data.userSid);
    if (data.offlineSignal == 1)
        bOfflineSignal = 1;

    if (signal) {
        signal->init(config);
        signal->registerEventHandler(this);
        signal->subscribe("", this);
    }
    writeLog(signalRecord("InitSignalTransceiver").add("module", "subscride"));

    for (const RyMqttTopic &topic : mqtt.topics) {
        if (topic.catlog == "send") {
            // Every comma-separated item is a type; an empty item is 0, the
            // default topic.
            std::lock_guard<std::mutex> lock(topicLock);
            size_t start = 0;
            while (true) {
                const size_t comma = topic.messageType.find(',', start);
                const std::string item = topic.messageType.substr(start, comma == std::string::npos ? std::string::npos
                                                                                                    : comma - start);
                topicTable[static_cast<int32_t>(std::atoi(item.c_str()))] = topic.name;
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (topic.catlog == "subscribe") {
            if (signal)
                signal->subscribe(topic.name.c_str(), this);
        }
    }
    writeLog(signalRecord("InitSignalTransceiver").add("stage", "end"));

    taskPool.resize(1);
    lastMessageTime = data.systemTime;
    heartBeatInterval = data.heartBeatInterval < 1 ? 90 : data.heartBeatInterval;
    heartBeatOffset = data.heartBeatOffset < 1 ? 30 : data.heartBeatOffset;
    if (IRySignalEventHandler *handler = eventHandler.load())
        handler->onInitialized();
    writeLog(signalRecord("InitSignalTransceiver").add("stage", "end"));
}

void RySignalManagerImpl::release()
{
    // First of all: nothing received from now on, nor queued or under way,
    // reaches a handler after this. The transceiver goes on receiving until
    // its own release below has returned; those texts are dropped, not
    // stamped with the next session's number.
    receiving = false;
    ++currentSession;
    writeLog(signalRecord("release"));
    releaseHeartBeat();
    if (IRySignalTransceiver *signal = transceiver.exchange(nullptr)) {
        signal->release();
        connectState = kStateReleased;
    }
    writeLog(signalRecord("release").add("module", "releaseSignalTransceiver"));
    {
        std::lock_guard<std::mutex> lock(topicLock);
        topicTable.clear();
    }
    if (onDispatchThread()) {
        // Called from inside a handler: this thread already holds the lock
        // and dispatches over its own copy of the list.
        eventHandler = nullptr;
        handlers.clear();
    } else {
        std::lock_guard<std::mutex> lock(handlerLock);
        eventHandler = nullptr;
        handlers.clear();
    }
    taskPool.stop();
    writeLog(signalRecord("release").add("stage", "end"));
}

} // namespace RYL

RYL::IRySignalManager *getSignalManager()
{
    static RYL::RySignalManagerImpl *manager = new RYL::RySignalManagerImpl();
    return manager;
}
