// The room manager's signalling: the room messages it is registered for
// (members logging in and changing, room and parent-room states, logout
// asks, sub-group moves).
#include "rymanager/RyRoomManagerImpl.h"

#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RyMessageBody.h"
#include "rymanager/RySessionUserLock.h"

#include "rycommon/RyLogParams.h"
#include "rymanager/IRySignalManager.h"

#include <json/value.h>

#include <algorithm>
#include <shared_mutex>

namespace RYL {

// The members of a room message body that the room manager reads.
struct RoomBody
{
    // One reading serves several message types, so which members matter depends on the type: a
    // room state message uses roomId and status alone, while a sub-group move uses userId, roomId,
    // subGroupId and the two enable values.
    explicit RoomBody(const Json::Value &body)
        : userId(bodyText(body, "userId"))
        , userName(bodyText(body, "userName"))
        , groupId(bodyText(body, "groupId"))
        , subGroupId(bodyText(body, "subGroupId"))
        , roomId(bodyNumber(body, "roomId"))
        , role(bodyNumber(body, "role"))
        , status(bodyNumber(body, "status"))
        , enableAudio(bodyNumber(body, "enableAudio"))
        , enableVideo(bodyNumber(body, "enableVideo"))
        , mute(bodyNumber(body, "mute") != 0)
        , id(bodyText(body, "id"))
    {
    }
    std::string userId;
    std::string userName;
    std::string groupId;
    std::string subGroupId;
    // For a parent-room message this is the parent room's id, not that of the room the user is in.
    int32_t roomId;
    int32_t role;
    // Whose status this is depends on the message type: the room's, the parent room's or a
    // member's.
    int32_t status;
    int32_t enableAudio;
    int32_t enableVideo;
    // Any non-zero number in the body counts as muted, so both 1 and 2 give true.
    bool mute;
    // Used only in the log line of onUserChangedMessage.
    std::string id;
};

// Each case follows the same path: read the body, update the session records under the exclusive
// user lock, note in a local whether the message concerned this session, release that lock, then
// call the event handler. Keeping the handler call outside the user lock lets the handler read
// session records without deadlocking. A type with no case is logged and otherwise ignored.
void RyRoomManagerImpl::onMessage(RySignalMessage *message)
{
    if (!message)
        return;
    const Json::Value body = parseJson(message->body);
    writeLog(record("onMessage"));
    // Held to the end of the function, callbacks included, so messages are handled one at a time.
    // The mutex is not recursive: an event handler must not come back into onMessage on the same
    // thread. The order is handlerLock first, then sessionUserLock(); taking them the other way
    // round elsewhere could deadlock.
    std::lock_guard<std::mutex> lock(handlerLock);
    switch (message->type) {
    case 2010101:
        onUserLoginMessage(RoomBody(body));
        break;
    case 2010102:
        onUserChangedMessage(RoomBody(body));
        break;
    case 2010201: {
        const RoomBody values(body);
        bool ours = false;
        int32_t previous = 0;
        {
            std::unique_lock<std::shared_mutex> users(sessionUserLock());
            previous = room.status;
            if (values.roomId == room.id) {
                room.status = values.status;
                ours = true;
            }
        }
        // Also written for a message about another room; preState is then still the status of this
        // session's room.
        writeLog(record("onRoomStateChanged")
                     .add("preState", static_cast<int>(previous))
                     .add("curState", static_cast<int>(values.status))
                     .add("RID", static_cast<int>(values.roomId)));
        // The pointer is loaded once into a local, so the null test and the call see the same
        // value even if the handler is replaced in between.
        if (ours)
            if (IRyRoomEventHandler *eventHandler = handler.load())
                eventHandler->onRoomStateChanged(values.status);
        break;
    }
    case 2010301: {
        const RoomBody values(body);
        bool ours = false;
        {
            std::unique_lock<std::shared_mutex> users(sessionUserLock());
            // An id of 0 is the default of a room record that was not filled in. Without the first
            // test, a message with roomId 0 would match a session that has no parent room.
            if (parentRoom.id != 0 && parentRoom.id == values.roomId) {
                parentRoom.status = values.status;
                ours = true;
            }
        }
        writeLog(record("signalparentRoomStateChange")
                     .add("status", static_cast<int>(values.status))
                     .add("RID", static_cast<int>(values.roomId)));
        if (ours)
            if (IRyRoomEventHandler *eventHandler = handler.load())
                eventHandler->onParentRoomStateChanged(values.status);
        break;
    }
    case 2010302:
        writeLog(record("signalparentRoomSceneChange"));
        break;
    case 2010401: {
        writeLog(record("signalLogoutAsk"));
        // The answer is a copy of the question with only the type changed, so code, body and the
        // other fields go back as they came. The received message stays unmodified for whoever
        // owns it.
        RySignalMessage answer = *message;
        answer.type = 2010402;
        if (IRySignalManager *manager = signal())
            manager->sendSignalMessage(&answer);
        break;
    }
    case 2010501: {
        const RoomBody values(body);
        writeLog(record("onChangeSubGroup")
                     .add("userId", values.userId)
                     .add("roomId", static_cast<int>(values.roomId))
                     .add("subGroupId", values.subGroupId)
                     .add("enableAudio", static_cast<int>(values.enableAudio))
                     .add("enableVideo", static_cast<int>(values.enableVideo)));
        bool ours = false;
        RyGroupInfo groupInfo;
        RyGroupInfo subGroupInfo;
        {
            // One exclusive lock spans both updates, so readers never find the current user moved
            // while the user list still shows the old sub group.
            std::unique_lock<std::shared_mutex> users(sessionUserLock());
            if (values.userId == current.userId && values.roomId == current.roomId) {
                ours = true;
                current.subGroupId = values.subGroupId;
                subGroup.enableAudio = values.enableAudio;
                subGroup.enableVideo = values.enableVideo;
                // Both descriptions are copied under the lock, so the callback below works on
                // values that later messages cannot change.
                groupInfo = groupInfoOf(group);
                subGroupInfo = groupInfoOf(subGroup);
                subGroupInfo.groupId = values.subGroupId;
            }
            // This runs for any member's move, not just the current user's; other members' moves
            // update the list but raise no event. Every matching entry is changed, not only the
            // first.
            for (RyRoomUser &user : userList)
                if (user.userId == values.userId && user.roomId == values.roomId)
                    user.subGroupId = values.subGroupId;
        }
        if (ours)
            if (IRyRoomEventHandler *eventHandler = handler.load())
                eventHandler->onSubGroupChanged(groupInfo, subGroupInfo);
        break;
    }
    default:
        break;
    }
    writeLog(record("onMessage").add("stage", "end"));
}

// Adds the member or refreshes the one already held, then reports the login from the stored
// record. User id and room id together identify an entry: a second login of user "u1" in room 7
// overwrites the first, while "u1" in room 8 gets an entry of its own.
void RyRoomManagerImpl::onUserLoginMessage(const RoomBody &body)
{
    writeLog(record("signalroomUserLogin")
                 .add("UID", body.userId)
                 .add("UNAME", body.userName)
                 .add("RID", static_cast<int>(body.roomId))
                 .add("role", static_cast<int>(body.role))
                 .add("mute", body.mute)
                 .add("status", static_cast<int>(body.status))
                 .add("groupId", body.groupId)
                 .add("subGroupId", body.subGroupId)
                 .add("enableAudio", static_cast<int>(body.enableAudio))
                 .add("enableVideo", static_cast<int>(body.enableVideo)));
    RyUserInfo event;
    {
        std::unique_lock<std::shared_mutex> users(sessionUserLock());
        auto it = std::find_if(userList.begin(), userList.end(), [&](const RyRoomUser &user) {
            return user.userId == body.userId && user.roomId == body.roomId;
        });
        if (it == userList.end()) {
            RyRoomUser user;
            user.userId = body.userId;
            user.roomId = body.roomId;
            userList.push_back(user);
            // push_back may reallocate the vector and invalidate it, so the iterator is taken
            // afresh and points at the entry just added.
            it = userList.end() - 1;
        }
        // New and known members share these assignments. The message carries no groupFlag, so a
        // known member keeps the old one and a new one has it empty.
        it->groupId = body.groupId;
        it->subGroupId = body.subGroupId;
        it->enableAudio = body.enableAudio;
        it->enableVideo = body.enableVideo;
        it->mute = body.mute;
        it->role = body.role;
        it->roomId = body.roomId;
        it->status = body.status;
        it->userName = body.userName;
        it->userId = body.userId;
        // Copied under the lock, since the iterator must not be used once another thread can
        // change the list.
        event = infoOf(*it);
    }
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onUserLogin(event);
}

// For a member in the list only the media flags, mute and status are taken from the message; name,
// role and groups stay as stored, and the event shows the stored values. A member not in the list
// is reported from the message alone and is not added, so a later change for the same user takes
// that branch again.
void RyRoomManagerImpl::onUserChangedMessage(const RoomBody &body)
{
    writeLog(record("signalroomUserLogin")
                 .add("UID", body.userId)
                 .add("UNAME", body.userName)
                 .add("RID", static_cast<int>(body.roomId))
                 .add("role", static_cast<int>(body.role))
                 .add("mute", body.mute)
                 .add("status", static_cast<int>(body.status))
                 .add("id", body.id));
    RyUserInfo event;
    {
        std::unique_lock<std::shared_mutex> users(sessionUserLock());
        auto it = std::find_if(userList.begin(), userList.end(), [&](const RyRoomUser &user) {
            return user.userId == body.userId && user.roomId == body.roomId;
        });
        if (it != userList.end()) {
            it->enableAudio = body.enableAudio;
            it->enableVideo = body.enableVideo;
            it->mute = body.mute;
            it->status = body.status;
            event = infoOf(*it);
        } else {
            event.userId = body.userId;
            event.userName = body.userName;
            event.roomId = body.roomId;
            event.groupId = body.groupId;
            event.subGroupId = body.subGroupId;
            event.role = body.role;
            event.status = body.status;
            event.mute = body.mute;
            event.enableAudio = body.enableAudio;
            event.enableVideo = body.enableVideo;
            event.groupFlag = "all";
        }
    }
    // Called for both branches, so the handler also hears of members the list does not hold.
    if (IRyRoomEventHandler *eventHandler = handler.load())
        eventHandler->onUserChanged(event);
}

} // namespace RYL
