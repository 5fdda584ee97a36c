/*
 * Translates between the SDK's records, whose text is std::string, and the bridge's, whose text is
 * QString, as UTF-8 both ways. The login parameters go towards the SDK and can also become JSON
 * for the log; the other records come from the SDK. Each function builds a new value from its
 * arguments alone and keeps no state. Some fields change their name on the way, so a pair must not
 * be matched by name only.
 */
#include "calyx/CalyxRecordCopy.h"

#include <common/LogMask.h>

namespace calyx {

namespace {
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}
std::string s(const QString &text)
{
    return text.toStdString();
}
} // namespace

RYL::RyRoomLoginParam toSdk(const CRyRoomLoginParam &param)
{
    RYL::RyRoomLoginParam out;
    out.appId = param.appId;
    out.requestId = s(param.requestId);
    out.expire = static_cast<int64_t>(param.expire);
    out.tokenExpire = static_cast<int64_t>(param.tokenExpire);
    out.random = s(param.random);
    out.roomId = param.roomId;
    // The bridge's userFlag is what the SDK takes as the user id.
    out.userId = s(param.userFlag);
    out.userGroup = s(param.userGroup);
    out.name = s(param.userName);
    out.sign = s(param.sign);
    out.groupId = s(param.groupId);
    out.subGroupId = s(param.subGroupId);
    out.role = param.role;
    return out;
}

QJsonObject describe(const CRyRoomLoginParam &param)
{
    QJsonObject o;
    o["appId"] = param.appId;
    o["requestId"] = param.requestId;
    // Kept as text because a JSON number held as a double is exact for whole numbers only up to
    // 2^53.
    o["expire"] = QString::number(param.expire);
    o["tokenExpire"] = QString::number(param.tokenExpire);
    o["random"] = param.random;
    o["roomId"] = param.roomId;
    o["userFlag"] = param.userFlag;
    o["userGroup"] = param.userGroup;
    o["userName"] = param.userName;
    o["sign"] = param.sign;
    o["groupId"] = param.groupId;
    o["subGroupId"] = param.subGroupId;
    o["role"] = param.role;
    // The object leaves only through the mask, so a field added later belongs above this line.
    return kwo::LogMask::mask(o);
}

CRyUser toUser(const RYL::RyUserInfo &user)
{
    CRyUser out;
    out.roomId = user.roomId;
    out.userId = q(user.userId);
    out.userName = q(user.userName);
    out.groupFlag = q(user.groupFlag);
    // The names shift by one level here: an SDK user in group "7" and sub-group "7-2" gets
    // parentGroupId "7" and groupId "7-2".
    out.parentGroupId = q(user.groupId);
    out.groupId = q(user.subGroupId);
    out.mute = user.mute ? 1 : 0;
    out.role = user.role;
    out.status = user.status;
    out.enableAudio = user.enableAudio;
    out.enableVideo = user.enableVideo;
    return out;
}

CSignalMessageInfo toSignalMessage(const RySignalMessage &message)
{
    CSignalMessageInfo out;
    out.type = message.type;
    out.role = message.role;
    out.msgScope = message.msgScope;
    out.scope = message.scope;
    out.code = q(message.code);
    out.userId = q(message.userId);
    out.userName = q(message.userName);
    out.body = q(message.body);
    out.parentRoomId = message.parentRoomId;
    out.roomId = message.roomId;
    // Unlike in toUser, group and sub-group keep the SDK's names here.
    out.groupId = q(message.groupId);
    out.subGroupId = q(message.subGroupId);
    out.spare1 = message.spare1;
    out.spare2 = message.spare2;
    out.sessionContext = q(message.sessionContext);
    return out;
}

CRyStreamState toStreamState(const RYL::RyLiveStreamState &state)
{
    CRyStreamState out;
    out.roomEnableVideo = state.roomVideo;
    out.roomEnableAudio = state.roomAudio;
    out.parentRoomEnableVideo = state.parentRoomVideo;
    out.parentRoomEnableAudio = state.parentRoomAudio;
    out.groupEnableVideo = state.groupVideo;
    out.groupEnableAudio = state.groupAudio;
    out.subGroupEnableVideo = state.subGroupVideo;
    out.subGroupEnableAudio = state.subGroupAudio;
    out.userEnableVideo = state.userVideo;
    out.userEnableAudio = state.userAudio;
    return out;
}

CMessageInfo toMessageInfo(const RYL::RyIMMessage &message, qint64 receivedAtMs)
{
    CMessageInfo out;
    out.text = q(message.text);
    // The time is the caller's receipt time; nothing is read from the message for it.
    out.time = receivedAtMs;
    // A chat line may come without its signal message: then only text and time are set and the
    // sender's fields stay as CMessageInfo makes them.
    if (const RySignalMessage *m = message.message) {
        out.userName = q(m->userName);
        out.userId = q(m->userId);
        out.role = m->role;
        out.type = m->type;
        out.roomId = m->roomId;
        out.code = q(m->code);
        out.groupId = q(m->groupId);
    }
    return out;
}

CDeviceInfo toDevice(const RYL::RyDeviceInfo &device)
{
    CDeviceInfo out;
    out.deviceName = q(device.deviceName);
    out.deviceId = q(device.deviceId);
    out.deviceType = device.type;
    return out;
}

} // namespace calyx
