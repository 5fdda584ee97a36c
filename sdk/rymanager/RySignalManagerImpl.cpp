#include "RySignalManagerImpl.h"

#include "RyBizHttpServiceInterfaceImpl.h"
#include "RyManagerHelpers.h"
#include "RyManagerLog.h"
#include "RyMessageBody.h"
#include "RyRequestContext.h"
#include "RySessionUserLock.h"
#include "RySessionValues.h"
#include "RySubGroupList.h"
#include "SignalMessageCode.h"
#include "SignalWireText.h"

#include "rycommon/RyLogParams.h"
#include "rysignal/RySignal.h"

#include <json/value.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace RYL {

IRySignalManager::~IRySignalManager() = default;

namespace {

constexpr int32_t kChatType = 2020201;
constexpr int32_t kKickOutType = 2010403;
constexpr int32_t kHeartBeatType = 2010405;
constexpr int32_t kStateConnected = 2;
constexpr int32_t kStateLost = 3;
constexpr int32_t kStateReleased = 5;

RyLogParams signalRecord(const char *ev)
{
    RyLogParams params;
    params.add("MOD", "signalMgr").add("EV", ev);
    return params;
}

int64_t nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t nowSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The next heartbeat time: interval plus a random part below offset.
int64_t nextBeat(int64_t now, int32_t interval, int32_t offset)
{
    return now + interval + (offset > 0 ? std::rand() % offset : 0);
}

} // namespace

// One received text's task on the dispatch worker. Kept local to this file,
// so that nothing of the task's type leaves the library.
namespace {
struct DispatchTask
{
    // Owned by the task: a task dropped unrun (a release) frees its text.
    std::shared_ptr<RySignalManagerImpl::recMsg> message;
    void operator()(int index) const { RySignalManagerImpl::runDispatchTask(index, message.get()); }
};
} // namespace

void RySignalManagerImpl::runDispatchTask(int index, recMsg *message)
{
    removalSameMsg(index, message);
}

RySignalManagerImpl::RySignalManagerImpl()
{
    imCodeLimit = 100;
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
        imCodeLimit = 100;
        nonImCodes.clear();
        imCodes.clear();
        imCodeOrder = std::queue<std::string>();
    }
    connectCount = 0;
    bReConnectOperation = false;
    lastMessageTime = 0;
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
    biz()->getSignalResources(context, [this, requestId, session, request](
                                           ResponseBase<RySignalGetResourceResponse> &reply) {
        onResources(reply.success, reply.message, reply.data, requestId, session, request);
    });
}

void RySignalManagerImpl::onResources(bool success, const std::string &message,
                                      const RySignalGetResourceResponse &data, const std::string &requestId,
                                      uint64_t session, uint64_t request)
{
    // A reply that comes after a release or after a newer init belongs to a
    // session that is over: it must not take over the transceiver.
    if (!sessionLive(session) || resourcesRequest.load() != request) {
        writeLog(signalRecord("onResources").add("reason", "stale reply").add("requestId", requestId));
        return;
    }
    if (!success) {
        logManagerError(-1000101, message, "signalMgr", requestId.c_str(), "GetRecourse");
        if (IRySignalEventHandler *handler = eventHandler.load())
            handler->onError(-1000101, message);
        return;
    }
    InitSignalTransceiver(data);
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
                const std::string item = topic.messageType.substr(
                    start, comma == std::string::npos ? std::string::npos : comma - start);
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

void RySignalManagerImpl::onConnectStateChanged(int32_t state)
{
    RyLogParams params = signalRecord("onConnectStateChanged");
    params.add("nState", static_cast<int>(state));
    int32_t current = connectState.load();
    while (current != kStateReleased && !connectState.compare_exchange_weak(current, state)) {
    }
    if (state == kStateConnected) {
        startHeartBeat();
        const int32_t count = ++connectCount;
        params.add("handlerSize", static_cast<int>(offlineHandlerCount.load()));
        params.add("connect", static_cast<int>(count));
        if (offlineHandlerCount > 0 && count > 1) {
            const bool merging = bReConnectOperation.load();
            params.add("bReConnectOperation", merging);
            if (!merging) {
                {
                    std::lock_guard<std::mutex> lock(bufferLock);
                    offlineBuffer.clear();
                }
                params.add("bOfflineSignal", static_cast<int>(bOfflineSignal.load()));
                if (bOfflineSignal != 0) {
                    bReConnectOperation = true;
                    doOfflineMessage();
                }
            }
        }
    }
    writeLog(params);
}

void RySignalManagerImpl::startHeartBeat()
{
    std::lock_guard<std::mutex> lock(heartBeatLock);
    if (heartBeatThread && !(heartBeatEnded && heartBeatEnded->load())) {
        heartBeatWake.notify_all();
        return;
    }
    if (heartBeatThread) {
        // The old loop has already returned; this join does not wait.
        if (heartBeatThread->joinable() && heartBeatThread->get_id() != std::this_thread::get_id())
            heartBeatThread->join();
        else if (heartBeatThread->joinable())
            heartBeatThread->detach();
        heartBeatThread.reset();
    }
    writeLog(signalRecord("startHeartBeat"));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    heartBeatEnded = ended;
    heartBeatThread = std::make_shared<std::thread>([this, ended] {
        heartBeatLoop();
        *ended = true;
    });
    writeLog(signalRecord("startHeartBeat")
                 .add("heartBeatInterval", static_cast<int>(heartBeatInterval.load()))
                 .add("heartBeatOffset", static_cast<int>(heartBeatOffset.load()))
                 .add("stage", "end"));
}

void RySignalManagerImpl::heartBeatLoop()
{
    std::srand(static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count()));
    int64_t next = nextBeat(nowSeconds(), heartBeatInterval, heartBeatOffset);
    while (true) {
        const int32_t state = connectState.load();
        if (state == kStateReleased) {
            writeLog(signalRecord("HeartBeat_break"));
            return;
        }
        if (state == kStateConnected) {
            const int64_t now = nowSeconds();
            if (now >= next) {
                sendHeartBeat();
                next = nextBeat(now, heartBeatInterval, heartBeatOffset);
            }
        } else if (state == kStateLost) {
            writeLog(signalRecord("HeartBeat").add("state", "lost"));
            {
                std::unique_lock<std::mutex> lock(heartBeatLock);
                heartBeatWake.wait(lock, [this] { return connectState.load() != kStateLost; });
            }
            writeLog(signalRecord("HeartBeat").add("state", "notify"));
            next = nextBeat(nowSeconds(), heartBeatInterval, heartBeatOffset);
        }
        // The check period; a release wakes the thread at once.
        std::unique_lock<std::mutex> lock(heartBeatLock);
        heartBeatWake.wait_for(lock, std::chrono::milliseconds(heartBeatCheckMs.load()),
                               [this] { return connectState.load() == kStateReleased; });
    }
}

void RySignalManagerImpl::sendHeartBeat()
{
    RyRoomUser current;
    if (!copyCurrentUser(current))
        return;
    const RyRoomUser *user = &current;
    Json::Value body(Json::objectValue);
    body["role"] = std::to_string(user->role);
    body["roomId"] = std::to_string(user->roomId);
    body["userId"] = user->userId;
    RySignalMessage message;
    message.type = kHeartBeatType;
    message.body = compactJson(body);
    sendSignalMessage(&message);
}

void RySignalManagerImpl::release()
{
    // First of all: nothing queued or under way reaches a handler after this.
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

void RySignalManagerImpl::releaseHeartBeat()
{
    writeLog(signalRecord("releaseHeartBeat"));
    std::lock_guard<std::mutex> offlineLock(offlineHandlerLock);
    offlineHandlers.clear();
    offlineHandlerCount = 0;
    connectCount = 0;
    bReConnectOperation = false;
    lastMessageTime = 0;
    writeLog(signalRecord("releaseHeartBeat")
                 .add("prestate", static_cast<int>(connectState.load()))
                 .add("curstate", kStateReleased));
    connectState = kStateReleased;

    std::shared_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(heartBeatLock);
        thread = std::move(heartBeatThread);
        heartBeatThread.reset();
        heartBeatWake.notify_all();
    }
    if (thread) {
        // A handler on the heartbeat thread that releases the manager cannot
        // wait for its own thread; that thread ends by itself on state 5.
        if (thread->get_id() == std::this_thread::get_id())
            thread->detach();
        else if (thread->joinable())
            thread->join();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(releasePauseMs.load()));
    writeLog(signalRecord("releaseHeartBeat").add("stage", "end"));
}

void RySignalManagerImpl::registerMessageHandler(int32_t type, IRySignalMessageHandler *handler)
{
    writeLog(signalRecord("registerMessageHandler").add("msgType", static_cast<int>(type)));
    if (!handler)
        return;
    {
        std::lock_guard<std::mutex> lock(handlerLock);
        handlers[type].push_back(handler);
    }
    writeLog(signalRecord("registerMessageHandler").add("msgType", static_cast<int>(type)).add("stage", "end"));
}

void RySignalManagerImpl::unregisterMessageHandler(int32_t type, IRySignalMessageHandler *handler)
{
    writeLog(signalRecord("unregisterMessageHandler").add("msgType", static_cast<int>(type)));
    if (!handler)
        return;
    {
        std::lock_guard<std::mutex> lock(handlerLock);
        auto it = handlers.find(type);
        if (it != handlers.end()) {
            auto &list = it->second;
            list.erase(std::remove(list.begin(), list.end(), handler), list.end());
            if (list.empty())
                handlers.erase(it);
        }
    }
    writeLog(signalRecord("unregisterMessageHandler").add("msgType", static_cast<int>(type)).add("stage", "end"));
}

void RySignalManagerImpl::registerOfflineMessageHandler(IRySignalMessageHandler *handler)
{
    if (!handler)
        return;
    writeLog(signalRecord("registerOfflineMessageHandler").add("handler", 1));
    std::lock_guard<std::mutex> lock(offlineHandlerLock);
    if (std::find(offlineHandlers.begin(), offlineHandlers.end(), handler) == offlineHandlers.end()) {
        offlineHandlers.push_back(handler);
        ++offlineHandlerCount;
    }
}

void RySignalManagerImpl::unregisterOfflineMessageHandler(IRySignalMessageHandler *handler)
{
    if (!handler)
        return;
    std::lock_guard<std::mutex> lock(offlineHandlerLock);
    for (auto &entry : offlineHandlers) {
        if (entry == handler) {
            entry = nullptr;
            --offlineHandlerCount;
        }
    }
}

bool RySignalManagerImpl::onDispatchThread() const
{
    return dispatchThread.load() == std::this_thread::get_id();
}

void RySignalManagerImpl::sendSignalMessage(RySignalMessage *message)
{
    IRySignalTransceiver *signal = transceiver.load();
    RyRoomUser current;
    RyRoomRecord roomRecord;
    const bool haveUser = copyCurrentUser(current);
    const bool haveRoom = copyRoom(roomRecord);
    const RyRoomUser *user = &current;
    const RyRoomRecord *room = &roomRecord;
    if (!message || !signal || !haveUser || !haveRoom || signal->getConnectState() != kStateConnected) {
        onSendMessageFail(message);
        return;
    }
    if (message->code.empty())
        message->code = SignalMessageCode::make(user->userId);
    if (message->groupId.empty())
        message->groupId = user->groupId;
    if (message->subGroupId.empty())
        message->subGroupId = user->subGroupId;
    message->parentRoomId = room->parentRoomId;
    message->role = user->role;
    message->roomId = user->roomId;
    message->userId = user->userId;
    message->userName = user->userName;
    const std::string text = composeSignalText(*message);

    const std::string topic = topicOf(message->type);
    if (topic.empty())
        onSendMessageFail(message);
    else
        signal->publish(topic.c_str(), text.c_str());
    // The body may be what the student typed: the log keeps its kind and size.
    writeLog(signalRecord("sendSignalMessage")
                 .add("stage", "end")
                 .add("msgType", static_cast<int>(message->type))
                 .add("code", message->code)
                 .add("bytes", static_cast<int>(text.size())));
}

void RySignalManagerImpl::onSendMessageFail(RySignalMessage *message)
{
    if (!message) {
        writeLog(signalRecord("onSendMessageFail").add("reason", "signalMsg =null"));
        return;
    }
    writeLog(signalRecord("onSendMessageFail"));
    std::vector<IRySignalMessageHandler *> list;
    if (onDispatchThread()) {
        // A handler answering from inside dispatch: this thread holds the
        // lock already.
        auto it = handlers.find(message->type);
        if (it != handlers.end())
            list = it->second;
        for (IRySignalMessageHandler *handler : list)
            if (handler)
                handler->onSendMessageFail(message);
    } else {
        std::lock_guard<std::mutex> lock(handlerLock);
        auto it = handlers.find(message->type);
        if (it != handlers.end())
            list = it->second;
        for (IRySignalMessageHandler *handler : list)
            if (handler)
                handler->onSendMessageFail(message);
    }
    writeLog(signalRecord("onSendMessageFail").add("stage", "end"));
}

RySignalManagerImpl::recMsg::~recMsg()
{
    if (budget) {
        budget->count -= 1;
        budget->bytes -= payload.size();
    }
}

void RySignalManagerImpl::setQueueLimits(size_t count, size_t bytes)
{
    queueBudget->maxCount = count;
    queueBudget->maxBytes = bytes;
}

void RySignalManagerImpl::onMessage(const char *topic, const char *payload)
{
    auto message = std::make_shared<recMsg>();
    message->topic = topic ? topic : "";
    message->payload = payload ? payload : "";
    message->impl = this;
    message->session = currentSession.load();
    writeLog(signalRecord("onMessage").add("topic", message->topic).add("bytes", static_cast<int>(message->payload.size())));
    QueueBudget &budget = *queueBudget;
    const size_t bytes = message->payload.size();
    if (budget.count.load() + 1 > budget.maxCount.load() || budget.bytes.load() + bytes > budget.maxBytes.load()) {
        // The handlers are far behind: the text is dropped, and one line
        // tells of the overflow until the queue has room again.
        if (!budget.overflowing.exchange(true))
            writeLog(signalRecord("onMessage")
                         .add("reason", "queue full")
                         .add("queued", static_cast<long long>(budget.count.load()))
                         .add("queuedBytes", static_cast<long long>(budget.bytes.load())));
        return;
    }
    budget.overflowing = false;
    budget.count += 1;
    budget.bytes += bytes;
    message->budget = queueBudget;
    taskPool.push(DispatchTask{message});
}

void RySignalManagerImpl::removalSameMsg(int, recMsg *message)
{
    const recMsg *owned = message;
    writeLog(RyLogParams()
                 .add("MOD", "signalMgr")
                 .add("EV", "removalSameMsg")
                 .add("topic", owned->topic)
                 .add("bytes", static_cast<int>(owned->payload.size())));
    if (owned->impl)
        owned->impl->doMessage(owned->topic, owned->payload, false, owned->session);
    else
        writeLog(signalRecord("removalSameMsg").add("pImpl", "null"));
}

bool RySignalManagerImpl::isDuplicate(int32_t type, const std::string &code)
{
    std::lock_guard<std::mutex> lock(codeLock);
    if (type == kChatType)
        return imCodes.count(code) > 0;
    return nonImCodes.count(code) > 0;
}

void RySignalManagerImpl::rememberCode(int32_t type, const std::string &code)
{
    std::lock_guard<std::mutex> lock(codeLock);
    if (type != kChatType) {
        nonImCodes.insert(code);
        return;
    }
    imCodes.insert(code);
    if (static_cast<int32_t>(imCodeOrder.size()) >= imCodeLimit) {
        imCodes.erase(imCodeOrder.front());
        imCodeOrder.pop();
    }
    imCodeOrder.push(code);
}

void RySignalManagerImpl::checkSession(const RySignalMessage &message)
{
    const Json::Value body = parseJson(message.body);
    std::string userSid;
    if (body.isObject() && body.isMember("userSid")) {
        const Json::Value &value = body["userSid"];
        if (value.isString())
            userSid = value.asString();
        else if (value.isIntegral())
            userSid = value.isInt64() ? std::to_string(value.asInt64()) : std::to_string(value.asUInt64());
        else if (!value.isNull() && value.isConvertibleTo(Json::stringValue))
            userSid = value.asString();
    }
    if (userSid == sessionUserSidCopy())
        return;
    if (IRySignalTransceiver *signal = transceiver.load()) {
        signal->setAutoReconnect(false);
        signal->disconnect();
    }
    if (IRySignalEventHandler *handler = eventHandler.load())
        handler->onKickedOut();
}

bool RySignalManagerImpl::passesSubGroupFilter(const RySignalMessage &message)
{
    if (!subGroupFilter || message.subGroupId.empty())
        return true;
    RyRoomUser user;
    if (!copyCurrentUser(user) || user.subGroupId.empty())
        return true;
    return subGroupMatches(message.subGroupId, user.subGroupId);
}

void RySignalManagerImpl::doMessage(const std::string &, const std::string &payload, bool offline,
                                    uint64_t session)
{
    if (!sessionLive(session))
        return;
    const SignalWireParts parts = splitSignalText(payload);
    RySignalMessage message;
    message.type = parts.type;

    const int64_t receiveTime = readSignalReceiveTime(parseJson(parts.envelope), nowMillis());
    if (decodeSignalText(payload, &message) == SignalEnvelopeRead::Malformed)
        return;
    // Only a text that was read counts for the start of the next offline
    // request.
    int64_t last = lastMessageTime.load();
    while (receiveTime > last && !lastMessageTime.compare_exchange_weak(last, receiveTime)) {
    }

    if (message.type == kChatType)
        writeLog(RyLogParams().add("MOD", "ImMsg").add("type", "2020201").add("code", message.code));
    else
        writeLog(RyLogParams()
                     .add("MOD", "NonImMsg")
                     .add("type", std::to_string(message.type))
                     .add("code", message.code));

    if (isDuplicate(message.type, message.code))
        return;
    if (sessionCheck && message.type == kKickOutType)
        checkSession(message);
    if (!passesSubGroupFilter(message))
        return;

    writeLog(signalRecord("doMessage"));
    {
        // A release from a handler holds this lock while it ends the
        // workers; the texts queued behind it give up instead of waiting.
        std::unique_lock<std::mutex> lock(handlerLock, std::defer_lock);
        while (!lock.try_lock()) {
            if (!sessionLive(session))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!sessionLive(session))
            return;
        dispatchThread = std::this_thread::get_id();
        std::vector<IRySignalMessageHandler *> list;
        auto it = handlers.find(message.type);
        if (it != handlers.end())
            list = it->second;
        for (IRySignalMessageHandler *handler : list) {
            if (!handler)
                continue;
            if (message.type != kChatType)
                reportLog(signalRecord("onMessage")
                              .add("type", std::to_string(message.type))
                              .add("signalCode", message.code)
                              .add("isOffline", offline ? "true" : "false")
                              .add("signalData", payload));
            // A handler before this one may have released the manager.
            if (!sessionLive(session))
                break;
            rememberCode(message.type, message.code);
            if (message.type == kChatType || !bReConnectOperation) {
                handler->onMessage(&message);
                continue;
            }
            bool held = false;
            {
                std::lock_guard<std::mutex> buffer(bufferLock);
                if (bReConnectOperation) {
                    offlineBuffer.emplace_back(receiveTime, message);
                    held = true;
                }
            }
            if (!held)
                handler->onMessage(&message);
        }
        dispatchThread = std::thread::id();
    }
    writeLog(signalRecord("doMessage").add("stage", "end"));
}

void RySignalManagerImpl::doOfflineMessage()
{
    RyRoomUser user;
    RyRoomRecord room;
    const bool haveUser = copyCurrentUser(user);
    const bool haveRoom = copyRoom(room);
    RyOfflineMessageParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.parentRoomId = haveRoom ? room.parentRoomId : 0;
    params.roomId = haveUser ? user.roomId : 0;
    params.groupId = haveUser ? user.groupId : std::string();
    params.startTime = lastMessageTime;
    params.token = sessionTokenCopy();
    writeLog(signalRecord("doOfflineMessage"));
    const uint64_t session = currentSession.load();
    biz()->getOfflineMessage(params, [this, session](const std::vector<std::string> &texts) {
        ProcessOfflineMessage(texts, session);
    });
}

void RySignalManagerImpl::ProcessOfflineMessage(const std::vector<std::string> &texts, uint64_t session)
{
    writeLog(signalRecord("ProcessOfflineMessage").add("msgSize", static_cast<int>(texts.size())));
    if (!sessionLive(session))
        return;
    for (const std::string &text : texts)
        doMessage(std::string(), text, true, session);

    std::vector<IRySignalMessageHandler *> targets;
    {
        std::lock_guard<std::mutex> lock(offlineHandlerLock);
        targets = offlineHandlers;
    }
    // The sorted list is taken out of the buffer first, so that handlers run
    // without the buffer lock (a handler may release the manager).
    std::vector<RySignalMessage> list;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        std::stable_sort(offlineBuffer.begin(), offlineBuffer.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        list.reserve(offlineBuffer.size());
        for (const auto &entry : offlineBuffer)
            list.push_back(entry.second);
        offlineBuffer.clear();
        // Cleared under the buffer lock: a live message either went into the
        // list above or is delivered directly, never into an emptied buffer.
        bReConnectOperation = false;
    }
    if (!list.empty())
        for (IRySignalMessageHandler *handler : targets)
            if (handler && sessionLive(session))
                handler->onOfflineMessages(list);
}

} // namespace RYL

RYL::IRySignalManager *getSignalManager()
{
    static RYL::RySignalManagerImpl *manager = new RYL::RySignalManagerImpl();
    return manager;
}
