/*
 * Carries chat lines and mute changes between the application, the signal manager and the business
 * API. init subscribes to the message types; onMessage then filters by sub-group and passes each
 * message to its own method. A mute request does not touch any flag when it succeeds: the flags in
 * the session records change when the matching mute message comes in, and event handlers are told
 * after that. Event handlers, message handlers and session records each have their own lock, and
 * the session lock is let go before handlers are called.
 */
#include "rymanager/RyIMManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyHandlerWalk.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RyMessageBody.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"
#include "rymanager/RySignalRegistration.h"
#include "rymanager/RySubGroupList.h"

#include "rycommon/RyLogParams.h"
#include "rymanager/IRySignalManager.h"
#include "rysignal/RySignalTypes.h"

#include <json/value.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace RYL {

IRyIMManager::~IRyIMManager() = default;

namespace {

constexpr int32_t kRoomMuteType = 2020101;
constexpr int32_t kUserMuteType = 2020102;
// Used both to register in init and to unregister in the destructor, so the two cover the same
// types.
const std::vector<int32_t> kIMTypes = {kRoomMuteType, kUserMuteType, RY_SIGNAL_CHAT_MESSAGE_TYPE, 2020202};

RyLogParams imRecord(const char *ev)
{
    RyLogParams params;
    params.add("MOD", "imMgr").add("EV", ev);
    return params;
}

// The session of a logged-in member: the current user and the room record.
bool sessionMember(RyRoomUser &user)
{
    // The copy is thrown away; what counts is that a room record exists.
    RyRoomRecord room;
    return copyCurrentUser(user) && copyRoom(room);
}

// The body of a chat line: {"text":..} on one line for a 2020201 message,
// empty for anything else.
std::string buildTextBody(const RyIMMessage &record)
{
    // For a chat message with the text hi the result is {"text":"hi"}.
    if (!record.message || record.message->type != RY_SIGNAL_CHAT_MESSAGE_TYPE)
        return {};
    Json::Value body(Json::objectValue);
    body["text"] = record.text;
    return compactJson(body);
}

RyLogParams muteRecord(bool mute, const RyIMMuteState &state)
{
    return imRecord("onMute")
        .add("mute", mute)
        .add("selfMute", state.selfMute)
        .add("roomMute", state.roomMute)
        .add("parentRoomMute", state.parentRoomMute);
}

} // namespace

RyIMManagerImpl::RyIMManagerImpl()
{
    writeLog(imRecord("create"));
}

RyIMManagerImpl::~RyIMManagerImpl()
{
    writeLog(imRecord("destroy"));
    // The signal manager holds a plain pointer to this object for each type, so the registrations
    // are taken back before the object goes away.
    if (IRySignalManager *manager = signal())
        for (int32_t type : kIMTypes)
            manager->unregisterMessageHandler(type, this);
    release();
}

void RyIMManagerImpl::setBizService(RyBizHttpServiceInterfaceImpl *service)
{
    bizService = service;
}

void RyIMManagerImpl::setSignalManager(IRySignalManager *manager)
{
    signalManager = manager;
}

RyBizHttpServiceInterfaceImpl *RyIMManagerImpl::biz()
{
    RyBizHttpServiceInterfaceImpl *service = bizService.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

IRySignalManager *RyIMManagerImpl::signal()
{
    // Loaded once, so the pointer tested is the pointer returned even if setSignalManager runs
    // meanwhile.
    IRySignalManager *manager = signalManager.load();
    return manager ? manager : getSignalManager();
}

int32_t RyIMManagerImpl::init()
{
    writeLog(imRecord("init"));
    registerMessageTypes(signal(), this, kIMTypes);
    // Reaches the handlers registered so far; one added after init gets no onInitialized from this
    // call.
    walkHandlers(eventLock, eventHandlers, [](IRyIMEventHandler *handler) { handler->onInitialized(); });
    writeLog(imRecord("init").add("stage", "end"));
    return 0;
}

void RyIMManagerImpl::muteRoom(bool mute)
{
    writeLog(imRecord("muteRoom"));
    // The empty user id makes this a request for the whole room rather than for one member.
    requestMute("muteRoom", -1020101, std::string(), mute);
}

void RyIMManagerImpl::muteUser(std::string userId, bool mute)
{
    writeLog(imRecord("muteUser"));
    requestMute("muteUser", -1020102, userId, mute);
}

void RyIMManagerImpl::requestMute(const char *ev, int32_t errorCode, const std::string &targetUserId, bool mute)
{
    RyRoomUser user;
    // Without a user and a room record nothing is sent, and the handlers are not told: the log
    // entry is the only trace.
    if (!sessionMember(user)) {
        writeLog(imRecord(ev).add("stage", "userInfo is null"));
        return;
    }
    RyMuteUserParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = user.roomId;
    params.token = sessionTokenCopy();
    params.userIds = targetUserId;
    params.mute = mute ? 1 : 0;

    RyLogParams request = imRecord(ev);
    // The error code doubles as the mark of a single-user request, so the target id is logged for
    // muteUser and left out for muteRoom.
    if (errorCode == -1020102)
        request.add("targetUserId", targetUserId);
    request.add("mute", static_cast<int>(params.mute));
    writeLog(request);
    reportLog(request);

    // Copied because params is local and the reply may come after this method has returned. ev is
    // captured as a bare pointer, which works because the callers pass string literals.
    const std::string requestId = params.requestId;
    biz()->userMute(params, [this, ev, errorCode, requestId](ResponseBase<RyMuteUserResponse> &reply) {
        // Success is only logged. The flags and onMute wait for the mute message, so isMute may
        // still give the old answer at this point.
        if (reply.success) {
            writeLog(imRecord(ev).add("stage", "responseSuccess"));
            return;
        }
        logManagerError(errorCode, reply.message, "imMgr", requestId.c_str(), ev);
        notifyError(errorCode, reply.message);
    });
}

void RyIMManagerImpl::notifyError(int32_t code, const std::string &message)
{
    walkHandlers(eventLock, eventHandlers, [&](IRyIMEventHandler *handler) { handler->onError(code, message); });
}

void RyIMManagerImpl::sendTextMessage(RyIMMessage *message)
{
    if (!message || !message->message) {
        writeLog(imRecord("sendTextMessage").add("reason", "message null"));
        return;
    }
    // Rebuilt from the text on each send, so whatever the caller had put into the body is
    // replaced.
    message->message->body = buildTextBody(*message);
    if (IRySignalManager *manager = signal())
        manager->sendSignalMessage(message->message);
}

void RyIMManagerImpl::onSendMessageFail(RySignalMessage *message)
{
    // Failures of other message types are ignored here, since the error reported below speaks of a
    // text that could not be sent.
    if (!message || message->type != RY_SIGNAL_CHAT_MESSAGE_TYPE)
        return;
    logManagerError(-1020201, "发送文本失败", "imMgr", "", "sendTextMessage");
    notifyError(-1020201, "发送文本失败");
}

void RyIMManagerImpl::registerEventHandler(IRyIMEventHandler *handler)
{
    writeLog(imRecord("registerEventHandler"));
    std::lock_guard<std::recursive_mutex> lock(eventLock);
    // A null handler is stored as well, but the walk skips it. One registered twice is called
    // twice until unregisterEventHandler removes both entries at once.
    eventHandlers.push_back(handler);
}

void RyIMManagerImpl::unregisterEventHandler(IRyIMEventHandler *handler)
{
    std::lock_guard<std::recursive_mutex> lock(eventLock);
    writeLog(imRecord("unregisterEventHandler"));
    eventHandlers.remove(handler);
}

void RyIMManagerImpl::registerMessageHandler(IRyIMMessageHandler *handler)
{
    writeLog(imRecord("registerMessageHandler"));
    std::lock_guard<std::recursive_mutex> lock(messageLock);
    messageHandlers.push_back(handler);
}

void RyIMManagerImpl::unregisterMessageHandler(IRyIMMessageHandler *handler)
{
    std::lock_guard<std::recursive_mutex> lock(messageLock);
    writeLog(imRecord("unregisterMessageHandler"));
    messageHandlers.remove(handler);
}

RyIMMuteState RyIMManagerImpl::getMuteState()
{
    RyIMMuteState state;
    // One shared lock covers all three reads, so the flags belong to the same moment. A record
    // that does not exist counts as not muted.
    std::shared_lock<std::shared_mutex> lock(sessionUserLock());
    state.selfMute = sessionCurrentUser && sessionCurrentUser->mute;
    state.roomMute = sessionRoom && sessionRoom->mute;
    state.parentRoomMute = sessionParentRoom && sessionParentRoom->mute;
    return state;
}

bool RyIMManagerImpl::isMute()
{
    const RyIMMuteState state = getMuteState();
    // Any one flag is enough: with selfMute and roomMute false and parentRoomMute true the member
    // is muted. getMuteState takes the session lock, which is not recursive, so this must not be
    // called while holding it.
    const bool mute = state.selfMute || state.roomMute || state.parentRoomMute;
    writeLog(imRecord("isMute").add("isMute", mute));
    return mute;
}

void RyIMManagerImpl::enableSubGroupMessageFilter(bool enable)
{
    writeLog(imRecord("enableSubGroupMessageFilter"));
    subGroupFilter = enable;
}

void RyIMManagerImpl::release()
{
    writeLog(imRecord("release"));
    {
        // Both at once: a text handler may be waiting for the event lock
        // (a failed send inside its call) while holding the message lock.
        std::scoped_lock lock(eventLock, messageLock);
        // Only the handler lists are emptied. The message types stay registered with the signal
        // manager, so a mute message that still arrives goes on updating the session records.
        eventHandlers.clear();
        messageHandlers.clear();
    }
    writeLog(imRecord("release").add("stage", "end"));
}

bool RyIMManagerImpl::addressedToUs(const RySignalMessage &message)
{
    // The filter lets a message through unless both sides name a sub-group: one without a group,
    // or a member without a session or group, passes. Only then does subGroupMatches decide.
    if (!subGroupFilter || message.subGroupId.empty())
        return true;
    RyRoomUser user;
    if (!sessionMember(user) || user.subGroupId.empty())
        return true;
    return subGroupMatches(message.subGroupId, user.subGroupId);
}

void RyIMManagerImpl::onMessage(RySignalMessage *message)
{
    // The filter stands before the switch, so it holds back mute messages as well as chat lines.
    if (!message || !addressedToUs(*message))
        return;
    switch (message->type) {
    case kRoomMuteType:
        onMuteMessage(*message);
        break;
    case kUserMuteType:
        onUserMuteMessage(*message);
        break;
    case RY_SIGNAL_CHAT_MESSAGE_TYPE:
        onTextMessage(*message);
        break;
    default:
        break;
    }
}

void RyIMManagerImpl::onMuteMessage(const RySignalMessage &message)
{
    writeLog(imRecord("onMuteMessage").add("data", message.body));
    const Json::Value body = parseJson(message.body);
    int32_t muteValue = 0;
    int32_t roomId = 0;
    // Both numbers must be present and the room id must not be 0; otherwise the message is dropped
    // before any record changes.
    if (!readBodyNumber(body, "mute", muteValue) || !readBodyNumber(body, "roomId", roomId) || roomId == 0)
        return;
    // Only 1 mutes; any other number, such as 0 or 2, lifts the mute.
    const bool mute = muteValue == 1;
    {
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        // The id decides which record changes, with the room tried before its parent. A message
        // for any other room ends here without an event.
        if (sessionRoom && sessionRoom->id == roomId)
            sessionRoom->mute = mute;
        else if (sessionParentRoom && sessionParentRoom->id == roomId)
            sessionParentRoom->mute = mute;
        else
            return;
    }
    // Read after the session lock is released, because isMute takes it again. The overall result
    // can differ from the message: with selfMute set, a room message with mute 0 still gives true.
    const bool overall = isMute();
    const RyIMMuteState state = getMuteState();
    reportLog(muteRecord(overall, state));
    walkHandlers(eventLock, eventHandlers, [&](IRyIMEventHandler *handler) { handler->onMute(overall, state); });
}

void RyIMManagerImpl::onUserMuteMessage(const RySignalMessage &message)
{
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        // Before a user list exists the whole message is ignored, even one about the current user.
        if (!sessionUserList) {
            // Let go early so that the log is not written under the session lock.
            lock.unlock();
            writeLog(imRecord("onUserMuteMessage").add("reason", "usrlist null"));
            return;
        }
    }
    RyLogParams last = imRecord("onUserMuteMessage").add("data", message.body);
    writeLog(last);
    const Json::Value body = parseJson(message.body);
    int32_t muteValue = 0;
    std::string userId;
    if (readBodyNumber(body, "mute", muteValue) && readBodyText(body, "userId", userId)) {
        const bool mute = muteValue == 1;
        bool self = false;
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            // Tested again, since the lock was free in between and the list may have been dropped.
            if (sessionUserList)
                for (RyRoomUser &user : *sessionUserList)
                    if (user.userId == userId)
                        user.mute = mute;
            // The current user is a record of its own beside the list, so it has to be updated
            // separately or isMute would miss the change.
            if (sessionCurrentUser && sessionCurrentUser->userId == userId) {
                sessionCurrentUser->mute = mute;
                self = true;
            }
        }
        // Only a change to the member's own flag is reported; it also replaces the record that is
        // logged at the end.
        if (self) {
            const bool overall = isMute();
            last = muteRecord(overall, getMuteState());
            reportLog(last);
        }
        // Handlers are called for any user id, also one not found in the list. The flag they get
        // is isMute(), the member's own overall state, read anew for each handler.
        walkHandlers(eventLock, eventHandlers,
                     [&](IRyIMEventHandler *handler) { handler->onUserMute(userId, isMute()); });
    }
    writeLog(last.add("MOD", "imMgr").add("EV", "onUserMuteMessage").add("stage", "end"));
}

void RyIMManagerImpl::onTextMessage(RySignalMessage &message)
{
    const Json::Value body = parseJson(message.body);
    RyIMMessage line;
    // line lives on the stack and points at the incoming message, so handlers must copy what they
    // want to keep after their call.
    line.message = &message;
    readBodyText(body, "text", line.text);
    // Walks under the message lock, not the event lock. A handler that sends from here and fails
    // takes the event lock second, which is why release acquires both together.
    walkHandlers(messageLock, messageHandlers, [&](IRyIMMessageHandler *handler) { handler->onTextMessage(&line); });
    // The text is what a member typed: only its length is logged.
    writeLog(imRecord("onTextMessage")
                 .add("textLength", static_cast<int>(line.text.size()))
                 .add("code", std::to_string(message.type)));
}

} // namespace RYL

RYL::IRyIMManager *getIMManager()
{
    // Created on the first call and never deleted, so its destructor and the unregistering there
    // do not run at process exit.
    static RYL::RyIMManagerImpl *manager = new RYL::RyIMManagerImpl();
    return manager;
}
