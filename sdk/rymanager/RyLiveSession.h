#pragma once

#include "rymanager/RyRoomRecords.h"

#include <cstdint>
#include <string>

namespace RYL {

// A copy of the session values that the live manager reads, taken at once
// under the session lock (the room manager rewrites them on its workers).
struct RyLiveSession
{
    bool hasUser = false;
    bool hasRoom = false;
    bool hasParentRoom = false;
    bool hasGroup = false;
    bool hasSubGroup = false;
    RyRoomUser user;
    RyRoomRecord room;
    RyRoomRecord parentRoom;
    RyGroupRecord group;
    RyGroupRecord subGroup;
    int32_t appId = 0;
    std::string token;

    // Logged in: a current member and the room record.
    bool loggedIn() const { return hasUser && hasRoom; }
    // The parent room's id, 0 without one.
    int32_t parentRoomId() const { return hasParentRoom ? parentRoom.id : 0; }

    static RyLiveSession copy();
};

} // namespace RYL
