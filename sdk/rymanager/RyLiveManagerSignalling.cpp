// The live manager's side of the live signalling (publish flags, sub-group
// moves, co-host messages) and the member's co-host requests.

#include "rymanager/RyLiveManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyJsonRead.h"
#include "rymanager/RyLiveLog.h"
#include "rymanager/RyLiveSession.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include <shared_mutex>

namespace RYL {

// The body of a live message: its text and its JSON (null when it does not
// parse, so that every member reads as "", 0 or absent).
struct LiveBody
{
    // Parses once on construction; the getters then read from json, while text keeps the body as
    // it came for the log.
    explicit LiveBody(const std::string &body)
        : text(body)
        , json(parseJson(body))
    {
    }
    // JsonCpp's isMember() accepts only an object or null, so the isObject() test comes first. A
    // body such as [1,2] then simply has no keys.
    bool has(const char *key) const { return json.isObject() && json.isMember(key); }
    std::string string(const char *key) const { return RyJsonRead::text(json, key); }
    int32_t number(const char *key) const { return RyJsonRead::int32(json, key); }

    std::string text;
    Json::Value json;
};

namespace {

// What one stream-state message changed, for its log record.
struct FlagChange
{
    // -1 means that no previous state was read. onUserStreamChange() leaves it so when the user is
    // not in the session's list.
    int32_t audioPre = -1;
    int32_t videoPre = -1;
    int32_t audioCur = 0;
    int32_t videoCur = 0;
};

// Sets the flags that the body names; the previous values are kept.
template <typename Record>
FlagChange applyFlags(Record &record, const LiveBody &body)
{
    FlagChange change;
    change.audioPre = record.enableAudio;
    change.videoPre = record.enableVideo;
    change.audioCur = body.number("enableAudio");
    change.videoCur = body.number("enableVideo");
    // An absent key reads as 0 in the change, and these has() tests keep that 0 out of the record.
    // With {"enableAudio":1} the audio flag becomes 1 and the video flag stays as it was.
    if (body.has("enableAudio"))
        record.enableAudio = change.audioCur;
    if (body.has("enableVideo"))
        record.enableVideo = change.videoCur;
    return change;
}

// Adds to the caller's own record and returns it for chaining, so callers may ignore the result.
RyLogParams &addChange(RyLogParams &record, const FlagChange &change)
{
    return record.add("audioPreState", change.audioPre)
        .add("audioCurState", change.audioCur)
        .add("videoPreState", change.videoPre)
        .add("videoCurState", change.videoCur);
}

// How a failed co-host request is reported: its error code, and the name of the public method that
// sent it.
struct CoHostRequest
{
    int code;
    const char *errType;
};

// By liveConnect type: 1 apply, 2 cancel, 3 stop, 4 invite, 5 agree.
CoHostRequest coHostRequest(unsigned type)
{
    switch (type) {
    case 1:
        return {-1030201, "sendApplyMessage"};
    case 2:
        return {-1030204, "sendCancelApplyMessage"};
    case 3:
        return {-1030203, "sendStopMessage"};
    case 4:
        return {-1030202, "sendInviteMessage"};
    // Takes 5 and every other number, so a new liveConnect type needs its own case above to get
    // its own code.
    default:
        return {-1030205, "sendApplyAgreeMessage"};
    }
}

} // namespace

// Picks a handler by the message type. messageLock is held until the handler returns, so messages
// are handled one after another. As std::mutex is not recursive, a listener must not pass a
// message back in from its callback on the same thread.
void RyLiveManagerImpl::onMessage(RySignalMessage *message)
{
    if (!message) {
        writeLiveLog(liveRecord("onMessage").add("reason", "signalMessage=null"));
        return;
    }
    // Parsed before the lock is taken, so a long body does not hold up other messages.
    const LiveBody body(message->body);
    std::lock_guard<std::mutex> lock(messageLock);
    switch (message->type) {
    case 2010501:
        onChangeSubGroup(body);
        break;
    // The co-host types get the whole message, because their records and callbacks also use its
    // sender and its type.
    case 2030201:
    case 2030202:
    case 2030203:
    case 2030204:
    case 2030205:
        onCoHostMessage(*message);
        break;
    case 2030301:
        onRoomStreamChange(body);
        break;
    case 2030401:
        onGroupStreamChange(body);
        break;
    case 2030501:
        onUserStreamChange(body);
        break;
    default:
        writeLiveLog(liveRecord("onMessage").add("msgType", static_cast<int>(message->type)).add("body", body.text));
        break;
    }
}

// Goes through the type twice, first for the log record and then for the listener callback. In
// both switches default stands for 2030205, the one remaining type that onMessage() sends here, so
// a new co-host type needs a case in both and in onMessage().
void RyLiveManagerImpl::onCoHostMessage(const RySignalMessage &message)
{
    const std::string sender = message.userId;
    RyLogParams record;
    switch (message.type) {
    case 2030201:
        record = liveRecord("onApplyMessage").add("message", message.body).add("targetUserId", sender);
        break;
    case 2030202:
        record = liveRecord("onInviteMessage").add("message", message.body);
        break;
    case 2030203:
        record = liveRecord("onStopMessage").add("message", message.body);
        break;
    case 2030204:
        record = liveRecord("onApplyAgreeMessage");
        break;
    default:
        record = liveRecord("onCancelApplyMessage").add("message", message.body).add("targetUserId", sender);
        break;
    }
    reportLiveLog(record);
    writeLiveLog(record);
    const int32_t type = message.type;
    // Only the apply and cancel callbacks are told who sent the message; the other three take no
    // argument.
    handlers.messages([type, &sender](IRyLiveMessageHandler &handler) {
        switch (type) {
        case 2030201:
            handler.onApplyMessage(sender);
            break;
        case 2030202:
            handler.onInviteMessage();
            break;
        case 2030203:
            handler.onStopMessage();
            break;
        case 2030204:
            handler.onApplyAgreeMessage();
            break;
        default:
            handler.onCancelApplyMessage(sender);
            break;
        }
    });
}

// Writes the flags into the matching session record, then logs and tells the listeners. With
// sessionRoom->id 7, {"roomId":7,"enableAudio":0} sets that room's audio flag to 0, leaves its
// video flag alone and is logged with module "room".
void RyLiveManagerImpl::onRoomStreamChange(const LiveBody &body)
{
    const int32_t roomId = body.number("roomId");
    FlagChange change;
    const char *module = nullptr;
    {
        // Exclusive, because the record is written in place. The block ends before the logging and
        // the callbacks, so neither runs with the session lock held.
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        RyRoomRecord *target = nullptr;
        if (sessionRoom && sessionRoom->id == roomId) {
            target = sessionRoom;
            module = "room";
        } else if (sessionParentRoom && sessionParentRoom->id != 0 && sessionParentRoom->id == roomId) {
            // A body without roomId reads as 0, so the test for a non-zero id above keeps it from
            // matching a parent record that has no id.
            target = sessionParentRoom;
            module = "parentroom";
        }
        // A message about some other room ends here, with no log record and no callback.
        if (!target)
            return;
        change = applyFlags(*target, body);
    }
    RyLogParams record = liveRecord("onStreamStateChange");
    record.add("paramRoomId", roomId);
    addChange(record, change);
    // Reported before module is added, so only the written record carries that key.
    reportLiveLog(record);
    writeLiveLog(record.add("module", module));
    const RyLiveStreamState state = getStreamState();
    // The last argument gives the level that changed: 0 room or parent room, 1 group, 2 sub-group,
    // 3 the current member. The lambda holds state by reference, so it must not outlive this call.
    handlers.events([&state](IRyLiveEventHandler &handler) { handler.onStreamStateChanged(state, 0); });
}

// The group counterpart of onRoomStreamChange(). groupId must be the current group's even when the
// message is about a sub-group; otherwise it is dropped without a record.
void RyLiveManagerImpl::onGroupStreamChange(const LiveBody &body)
{
    const std::string groupId = body.string("groupId");
    const std::string subGroupId = body.has("subGroupId") ? body.string("subGroupId") : std::string();
    FlagChange change;
    bool toSubGroup = false;
    {
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        if (!sessionGroup || groupId.empty() || sessionGroup->groupId != groupId)
            return;
        toSubGroup = !subGroupId.empty() && sessionSubGroup && sessionSubGroup->groupId == subGroupId;
        // Both sides of the choice are the session's own records, not copies, so applyFlags()
        // changes the session itself.
        change = applyFlags(toSubGroup ? *sessionSubGroup : *sessionGroup, body);
    }
    RyLogParams record = liveRecord("onStreamStateChange");
    record.add("paramGroupId", groupId);
    if (toSubGroup)
        record.add("paramSubGroupId", subGroupId);
    addChange(record, change);
    reportLiveLog(record);
    writeLiveLog(record.add("module", toSubGroup ? "subGroup" : "Group"));
    const RyLiveStreamState state = getStreamState();
    const int scope = toSubGroup ? 2 : 1;
    handlers.events([&state, scope](IRyLiveEventHandler &handler) { handler.onStreamStateChanged(state, scope); });
}

// Stores both flags without a has() test, unlike applyFlags(): a key the body leaves out is stored
// as 0. What follows depends on whether the user is the current member.
void RyLiveManagerImpl::onUserStreamChange(const LiveBody &body)
{
    const std::string userId = body.string("userId");
    const int32_t enableAudio = body.number("enableAudio");
    const int32_t enableVideo = body.number("enableVideo");
    FlagChange change;
    change.audioCur = enableAudio;
    change.videoCur = enableVideo;
    bool own = false;
    {
        std::unique_lock<std::shared_mutex> lock(sessionUserLock());
        // The loop does not stop at the first match, so duplicate entries of one user all get the
        // new flags, and the previous values logged are those of the last one.
        if (sessionUserList)
            for (RyRoomUser &user : *sessionUserList)
                if (user.userId == userId) {
                    change.audioPre = user.enableAudio;
                    change.videoPre = user.enableVideo;
                    user.enableAudio = enableAudio;
                    user.enableVideo = enableVideo;
                }
        // The empty test keeps a body without userId from matching a member whose id is empty. The
        // current member is written through its own pointer, whether or not the list holds it.
        own = sessionCurrentUser && sessionRoom && !userId.empty() && sessionCurrentUser->userId == userId;
        if (own) {
            sessionCurrentUser->enableAudio = enableAudio;
            sessionCurrentUser->enableVideo = enableVideo;
        }
    }
    RyLogParams record = liveRecord("onStreamStateChange");
    record.add("paramUserId:", userId);
    addChange(record, change);
    writeLiveLog(record);
    // The member's own change is also reported and goes out as the whole stream state; a change of
    // another user is only written to the log and goes out as that user's two flags.
    if (own) {
        reportLiveLog(record);
        const RyLiveStreamState state = getStreamState();
        handlers.events([&state](IRyLiveEventHandler &handler) { handler.onStreamStateChanged(state, 3); });
    } else {
        handlers.events([&](IRyLiveEventHandler &handler) {
            // Video comes before audio in these arguments. The call is made even when the list has
            // no such user.
            handler.onLiveUserStreamStateChanged(enableVideo, enableAudio, userId);
        });
    }
}

// Acts only on a move of the current member: asks for the new sub-group's resources, and on
// success keeps them in subJoin and tells the listeners. The session records are not changed here.
void RyLiveManagerImpl::onChangeSubGroup(const LiveBody &body)
{
    // Working on a copy means that the session lock is not held while the request is made.
    const RyLiveSession session = RyLiveSession::copy();
    const std::string userId = body.string("userId");
    if (!session.loggedIn() || userId != session.user.userId) {
        writeLiveLog(liveRecord("onChangeSubGroup").add("reason", "userId!=currentuserId"));
        return;
    }
    RyLiveGetResourceParams params;
    params.type = 2;
    params.appId = session.appId;
    params.roomId = body.number("roomId");
    // The group comes from the member's own record, while the room and the new sub-group come from
    // the message.
    params.id = session.user.groupId;
    params.subGroupId = body.string("subGroupId");
    params.token = session.token;
    writeLiveLog(liveRecord("onChangeSubGroup")
                     .add("module", "getResourse")
                     .add("appId", params.appId)
                     .add("roomId", params.roomId)
                     .add("groupId", params.id)
                     .add("subGroupId", params.subGroupId)
                     .add("roomType", 2));
    const std::string requestId = params.requestId;
    // The count of releases at the time of asking travels with the reply, which is dropped when
    // current() no longer accepts it.
    const uint64_t generation = releases;
    biz()->getLiveResources(params, gate.pass([this, requestId, generation](LiveReply &reply) {
        if (!current(generation))
            return;
        const std::vector<RyRtcResource> &resources = reply.data.liveSolution.rtcResources;
        // A successful reply with an empty list counts as a failure too, since front() below needs
        // an entry.
        if (!reply.success || resources.empty()) {
            reportError(-1030103, reply.message, requestId, "onChangeSubGroup");
            return;
        }
        RyLiveJoinContext join;
        join.sdkAppId = resources.front().sdkAppId;
        join.userId = resources.front().userId;
        join.userSig = resources.front().userSig;
        join.roomId = std::to_string(resources.front().roomId);
        {
            // subJoin is set before the listeners are called, so they find the new values, and
            // recordLock is already released by then.
            std::lock_guard<std::mutex> records(recordLock);
            subJoin = join;
        }
        handlers.events([](IRyLiveEventHandler &handler) { handler.onSubGroupChanged(); });
    }));
}

// The five send methods differ only in their report, the type number and the users text;
// sendLiveConnectHttp() checks the login, sends and handles failure for them all. Apply and cancel
// name no user, so they pass an empty text.
void RyLiveManagerImpl::sendApplyMessage()
{
    reportLiveLog(liveRecord("sendApplyMessage"));
    sendLiveConnectHttp(1, std::string());
}

void RyLiveManagerImpl::sendCancelApplyMessage()
{
    reportLiveLog(liveRecord("sendCancelApplyMessage"));
    sendLiveConnectHttp(2, std::string());
}

void RyLiveManagerImpl::sendInviteMessage(std::string targetUserId)
{
    reportLiveLog(liveRecord("sendInviteMessage").add("targetUserId", targetUserId));
    sendLiveConnectHttp(4, targetUserId);
}

void RyLiveManagerImpl::sendStopMessage(std::string targetUserId)
{
    reportLiveLog(liveRecord("sendStopMessage").add("targetUserId", targetUserId));
    sendLiveConnectHttp(3, targetUserId);
}

// The user's id goes into the request only; the report does not carry it, unlike those for invite
// and stop.
void RyLiveManagerImpl::sendApplyAgreeMessage(std::string userId)
{
    reportLiveLog(liveRecord("sendApplyAgreeMessage"));
    sendLiveConnectHttp(5, userId);
}

// Fills the request from a session copy and sends it. Success is only logged; a failure is logged
// and passed to the listeners with the code for the type, so a failed invite (4) gives -1030202
// with "sendInviteMessage".
void RyLiveManagerImpl::sendLiveConnectHttp(unsigned type, const std::string &users)
{
    const CoHostRequest request = coHostRequest(type);
    const std::string ev = "sendLiveConnectHttp,type=" + std::to_string(type);
    RyLiveConnectParams params;
    {
        // Covers the login check and the filling of params, and is released before the request is
        // sent.
        std::lock_guard<std::mutex> lock(coHostLock);
        const RyLiveSession session = RyLiveSession::copy();
        if (!session.loggedIn()) {
            writeLiveLog(liveRecord(ev.c_str()).add("stage", "not login"));
            // Nothing has been sent yet, so there is no request id to give; errType still tells
            // which public method failed.
            reportError(-1030101, "登录未成功!", std::string(), request.errType);
            return;
        }
        params.appId = session.appId;
        params.requestId = makeRequestId();
        params.sdkVersion = "3.9.8";
        params.sdkType = 14;
        // Without a parent room the request goes without parentRoomId.
        params.parentRoomId = session.parentRoomId();
        params.roomId = session.room.id;
        params.users = users;
        params.token = session.token;
        writeLiveLog(liveRecord(ev.c_str()));
    }
    const uint64_t generation = releases;
    const std::string requestId = params.requestId;
    biz()->liveConnect(type, params, gate.pass([this, ev, request, requestId, generation](ResponseBase<bool> &reply) {
        if (reply.success) {
            writeLiveLog(liveRecord(ev.c_str()).add("stage", "responseSuccess"));
            return;
        }
        // Logged even when the manager has been released meanwhile; only the callback below
        // depends on current().
        logManagerError(request.code, reply.message, "liveMgr", requestId.c_str(), request.errType);
        if (current(generation))
            handlers.events([&](IRyLiveEventHandler &handler) { handler.onError(request.code, reply.message); });
    }));
}

} // namespace RYL
