// The signal manager's receiving side: the handlers of the message types,
// the queue of received texts and its dispatch worker, and the reading,
// filtering and hand-over of each message.
#include "rymanager/RySignalManagerImpl.h"

#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"
#include "rymanager/RySubGroupList.h"
#include "rymanager/SignalWireText.h"

#include "rycommon/RyLogParams.h"
#include "rysignal/RySignalTypes.h"

#include <json/value.h>

#include <algorithm>
#include <chrono>

namespace RYL {

namespace {

constexpr int32_t kKickOutType = 2010403;

int64_t nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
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

bool RySignalManagerImpl::onDispatchThread() const
{
    return dispatchThread.load() == std::this_thread::get_id();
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
    // The session is read before `receiving`: a release clears `receiving`
    // before it counts the next session, so a text stamped with the next
    // session's number here can only be one received after an init.
    const uint64_t session = currentSession.load();
    if (!receiving.load()) {
        writeLog(signalRecord("onMessage").add("reason", "released"));
        return;
    }
    auto message = std::make_shared<recMsg>();
    message->topic = topic ? topic : "";
    message->payload = payload ? payload : "";
    message->impl = this;
    message->session = session;
    writeLog(
        signalRecord("onMessage").add("topic", message->topic).add("bytes", static_cast<int>(message->payload.size())));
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
    return (type == RY_SIGNAL_CHAT_MESSAGE_TYPE ? imCodes : nonImCodes).contains(code);
}

void RySignalManagerImpl::rememberCode(int32_t type, const std::string &code)
{
    std::lock_guard<std::mutex> lock(codeLock);
    (type == RY_SIGNAL_CHAT_MESSAGE_TYPE ? imCodes : nonImCodes).remember(code);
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

bool RySignalManagerImpl::dispatchInSession(uint64_t session, const std::function<void()> &dispatch)
{
    // A release from a handler holds this lock while it ends the workers;
    // the dispatches queued behind it give up instead of waiting.
    std::unique_lock<std::mutex> lock(handlerLock, std::defer_lock);
    while (!lock.try_lock()) {
        if (!sessionLive(session))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!sessionLive(session))
        return false;
    dispatchThread = std::this_thread::get_id();
    dispatch();
    dispatchThread = std::thread::id();
    return true;
}

void RySignalManagerImpl::doMessage(const std::string &, const std::string &payload, bool offline, uint64_t session)
{
    if (!sessionLive(session))
        return;
    const SignalWireParts parts = splitSignalText(payload);
    if (!parts.typeRead) {
        // A text of no type is for no handler. One line of fixed size: the
        // text itself never reaches the log.
        writeLog(signalRecord("doMessage")
                     .add("reason", "type not a number")
                     .add("offline", offline ? "true" : "false")
                     .add("bytes", static_cast<long long>(payload.size())));
        return;
    }
    RySignalMessage message;
    message.type = parts.type;

    // The envelope is parsed once, for its time and for the record. A text
    // that does not parse leaves the record empty but for its type, and its
    // time is read from what was read of it.
    Json::Value envelope;
    const char *begin = parts.envelope.data();
    const bool parsed = parseJsonText(begin, begin + parts.envelope.size(), envelope);
    const int64_t receiveTime = readSignalReceiveTime(envelope, nowMillis());
    std::string wrongMember;
    if (parsed && readSignalEnvelope(envelope, &message, &wrongMember) == SignalEnvelopeRead::Malformed) {
        // One line of fixed size: the member's name, never the text.
        writeLog(signalRecord("doMessage")
                     .add("reason", "malformed envelope")
                     .add("type", std::to_string(message.type))
                     .add("member", wrongMember)
                     .add("bytes", static_cast<long long>(payload.size())));
        return;
    }
    // Only a text that was read counts for the start of the next offline
    // request.
    int64_t last = lastMessageTime.load();
    while (receiveTime > last && !lastMessageTime.compare_exchange_weak(last, receiveTime)) {
    }

    if (message.code.size() > kMaxCodeBytes) {
        writeLog(signalRecord("doMessage")
                     .add("reason", "code too long")
                     .add("type", std::to_string(message.type))
                     .add("codeBytes", static_cast<long long>(message.code.size())));
        return;
    }
    if (message.type == RY_SIGNAL_CHAT_MESSAGE_TYPE)
        writeLog(RyLogParams().add("MOD", "ImMsg").add("type", RY_SIGNAL_CHAT_MESSAGE_TYPE).add("code", message.code));
    else
        writeLog(
            RyLogParams().add("MOD", "NonImMsg").add("type", std::to_string(message.type)).add("code", message.code));

    if (isDuplicate(message.type, message.code))
        return;
    if (sessionCheck && message.type == kKickOutType)
        checkSession(message);
    if (!passesSubGroupFilter(message))
        return;

    writeLog(signalRecord("doMessage"));
    dispatchInSession(session, [&] {
        std::vector<IRySignalMessageHandler *> list;
        auto it = handlers.find(message.type);
        if (it != handlers.end())
            list = it->second;
        for (IRySignalMessageHandler *handler : list) {
            if (!handler)
                continue;
            if (message.type != RY_SIGNAL_CHAT_MESSAGE_TYPE)
                reportLog(signalRecord("onMessage")
                              .add("type", std::to_string(message.type))
                              .add("signalCode", message.code)
                              .add("isOffline", offline ? "true" : "false")
                              .add("signalData", payload));
            // A handler before this one may have released the manager.
            if (!sessionLive(session))
                break;
            rememberCode(message.type, message.code);
            if (message.type == RY_SIGNAL_CHAT_MESSAGE_TYPE || !bReConnectOperation) {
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
    });
    writeLog(signalRecord("doMessage").add("stage", "end"));
}

} // namespace RYL
