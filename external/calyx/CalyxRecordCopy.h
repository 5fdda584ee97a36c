#pragma once

// Field-by-field copies between the bridge's records and the SDK's.

#include "calyx/CalyxRecords.h"

#include "rymanager/RyIMMessage.h"
#include "rymanager/RyLiveStreamState.h"
#include "rymanager/RyRoomLoginParam.h"
#include "rymanager/RySignalMessage.h"
#include "rymanager/RyUserInfo.h"
#include "rylivertc/RyDeviceInfo.h"

#include <QJsonObject>

namespace calyx {

RYL::RyRoomLoginParam toSdk(const CRyRoomLoginParam &param);
// The login record as it may be logged: the signature masked.
QJsonObject describe(const CRyRoomLoginParam &param);
CRyUser toUser(const RYL::RyUserInfo &user);
// The record minus its target users.
CSignalMessageInfo toSignalMessage(const RySignalMessage &message);
CRyStreamState toStreamState(const RYL::RyLiveStreamState &state);
CMessageInfo toMessageInfo(const RYL::RyIMMessage &message, qint64 receivedAtMs);
CDeviceInfo toDevice(const RYL::RyDeviceInfo &device);

} // namespace calyx
