// The room manager's requests outside the login chain: a member looked up,
// the room state changed, the scene synchronised, and the changes of the
// group, room and user stream states.
#include "rymanager/RyRoomManagerImpl.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include "rycommon/RyLogParams.h"

#include <shared_mutex>

namespace RYL {

// The cached list is tried first, and a hit is answered on the caller's thread without a request.
// The search goes by user id alone, whatever the room, and the first match wins. On a miss the
// member is asked for, and a record that comes back is added to the list, so the next lookup of
// that id can be answered locally. Each outcome of a reply runs the callback once; a failed or
// empty one hands over a default record, so callers tell "not found" by its empty fields.
void RyRoomManagerImpl::getUser(std::string userId, std::function<void(RyUserInfo)> callback)
{
    // Without a callback nobody could receive the answer, so neither the list nor the service is
    // touched.
    if (!callback)
        return;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        for (const RyRoomUser &user : userList) {
            if (user.userId == userId) {
                // The record is copied while the lock is held, because the list may change or
                // reallocate once it is released. Unlocking before the callback lets the callback
                // take the session lock itself; a thread still holding it shared would deadlock on
                // asking for it exclusively.
                const RyUserInfo info = infoOf(user);
                lock.unlock();
                callback(info);
                return;
            }
        }
    }
    RyRoomGetUserParams params;
    makeContext(params);
    params.targetUserId = userId;
    params.pageNo = 1;
    params.pageSize = 400;
    // Kept apart from params so that the failure report names the same id the request was sent
    // with.
    const std::string requestId = params.requestId;
    // The closure holds a bare this, so the manager must still be alive when the reply arrives.
    biz()->getUserInfo(params, [this, requestId, callback](ResponseBase<RyRoomGetUserResponse> &reply) {
        if (!reply.success) {
            reportError(-1010401, reply.message, requestId, "getUserInfo");
            callback(RyUserInfo());
            return;
        }
        writeLog(record("getUser").add("stage", "ResponseSuccess"));
        // An empty reply answers with an empty record and adds nobody.
        if (reply.data.users.empty()) {
            callback(RyUserInfo());
            return;
        }
        const RyRoomUser user = reply.data.users.front();
        {
            // The exclusive lock is needed because push_back may move the whole vector under a
            // reader that is walking it. Its scope ends before the callback runs, which works on
            // the local copy.
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            userList.push_back(user);
        }
        callback(infoOf(user));
    });
}

// The new state is only asked for here. The local room record keeps its old status until the
// service reports success, so a refused change leaves nothing to roll back. This path raises no
// room event itself.
void RyRoomManagerImpl::changeRoomState(int32_t state)
{
    RyRoomChangeStateParams params;
    makeContext(params);
    params.state = state;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        params.userFlag = current.userName;
        // This logs the status held before the change; the requested one is logged once the reply
        // has succeeded.
        writeLog(record("changeRoomState").add("state", static_cast<int>(room.status)));
    }
    writeLog(record("changeRoomState").add("stage", "request"));
    const std::string requestId = params.requestId;
    biz()->changeState(params, [this, requestId, state](ResponseBase<RyRoomChangeStateResponse> &reply) {
        if (!reply.success) {
            reportError(-1010501, reply.message, requestId, "changeRoomState");
            return;
        }
        {
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            room.status = state;
        }
        writeLog(record("changeRoomState").add("stage", "ResponseSuccess").add("state", static_cast<int>(state)));
    });
}

// A failure is only logged and leaves the previous scene in place, unlike the requests above,
// which pass theirs to reportError.
void RyRoomManagerImpl::syncScene()
{
    writeLog(record("syncScene").add("stage", "request"));
    RyRequestContext context;
    makeContext(context);
    biz()->getScene(context, [this](ResponseBase<RyRoomGetSceneResponse> &reply, std::string &data) {
        if (!reply.success) {
            writeLog(record("syncScene").add("errCode", reply.code).add("errMsg", reply.message));
            return;
        }
        {
            // Both values are replaced under one exclusive lock, so a reader holding the lock
            // never sees the text of one reply beside the scene list of another.
            std::unique_lock<std::shared_mutex> lock(sessionUserLock());
            sceneData = data;
            scenes = reply.data.scenes;
        }
        writeLog(record("syncScene").add("stage", "ResponseSuccess"));
    });
}

namespace {

// The three overloads below share this log event; which target fields follow tells them apart.
RyLogParams streamRecord()
{
    RyLogParams params;
    params.add("MOD", "liveMgr").add("EV", "sendStreamStateChange");
    return params;
}

} // namespace

// The room comes from the caller's state, not from the current user as in the other two overloads,
// so a group of another room can be addressed. No local record is changed here.
void RyRoomManagerImpl::sendStreamStateChange(RyGroupStreamState state)
{
    RyGroupLivePushStateParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = state.targetRoomId;
    params.groupId = state.targetGroupId;
    params.subGroupId = state.targetSubGroupId;
    params.enableAudio = state.audioState;
    params.enableVideo = state.videoState;
    params.userFlag = currentUser().userName;
    params.token = sessionTokenCopy();
    writeLog(streamRecord()
                 .add("targetRoomId", static_cast<int>(state.targetRoomId))
                 .add("targetGroupId", state.targetGroupId)
                 .add("targetSubGroupId", state.targetSubGroupId)
                 .add("audioState", static_cast<int>(state.audioState))
                 .add("videoState", static_cast<int>(state.videoState))
                 .add("requestId", params.requestId));
    // The request id goes to the failure handler as well, so the log line above and a failure can
    // be matched.
    biz()->changeGroupLivePushState(params, reportFailure(-1010602, params.requestId, "groupChangeState"));
}

void RyRoomManagerImpl::sendStreamStateChange(RyRoomStreamState state)
{
    RyRoomLivePushStateParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = currentUser().roomId;
    params.enableAudio = state.audioState;
    params.enableVideo = state.videoState;
    params.token = sessionTokenCopy();
    writeLog(streamRecord()
                 .add("targetRoomId", static_cast<int>(params.roomId))
                 .add("audioState", static_cast<int>(state.audioState))
                 .add("videoState", static_cast<int>(state.videoState))
                 .add("requestId", params.requestId));
    biz()->changeRoomLivePushState(params, reportFailure(-1010502, params.requestId, "roomChangeState"));
}

// One request covers all listed users of the current user's room, with the same audio and video
// state for each of them.
void RyRoomManagerImpl::sendStreamStateChange(RyUserStreamState state)
{
    std::string userIds;
    // The comma goes before every id but the first, so "a", "b", "c" become "a,b,c" with none
    // trailing. An empty list gives an empty string, and the request is still sent.
    for (size_t i = 0; i < state.targetUserIds.size(); ++i)
        userIds += (i ? "," : "") + state.targetUserIds[i];
    RyUserLivePushStateParams params;
    params.appId = sessionAppId;
    params.requestId = makeRequestId();
    params.roomId = currentUser().roomId;
    params.userIds = userIds;
    params.enableAudio = state.audioState;
    params.enableVideo = state.videoState;
    params.token = sessionTokenCopy();
    writeLog(streamRecord()
                 .add("targetUserId", userIds)
                 .add("audioState", static_cast<int>(state.audioState))
                 .add("videoState", static_cast<int>(state.videoState))
                 .add("requestId", params.requestId));
    biz()->changeUserLivePushState(params, reportFailure(-1010701, params.requestId, "userChangeState"));
}

} // namespace RYL
