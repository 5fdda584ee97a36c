#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// The room-session records that the business API fills from its replies and
// the room manager keeps as session values.

// One room object ("room" or "parentRoom" of "/room/getRoomInfo").
struct RyRoomRecord
{
    std::string estimatedEndTime;
    std::string estimatedStartTime;
    std::string flag;
    int32_t id = 0;
    int32_t mode = 0;
    std::string name;
    std::string version;
    int32_t status = 0;
    bool mute = false;
    int32_t enableAudio = 0;
    int32_t enableVideo = 0;
    int32_t parentRoomId = 0;
};

// One element of the "scenes" array of "/room/getScene".
struct RyRoomScene
{
    int64_t time = 0;
    std::string content;
};

// One member of a room.
struct RyRoomUser
{
    int32_t roomId = 0;
    std::string groupFlag;
    std::string groupId;
    std::string subGroupId;
    int32_t role = 0;
    std::string userId;
    std::string userName;
    int32_t status = 0;
    bool mute = false;
    int32_t enableAudio = 0;
    int32_t enableVideo = 0;
};

// One group object ("group" or "subGroup" of "/group/getGroupInfo").
struct RyGroupRecord
{
    std::string groupId;
    int32_t roomId = -1;
    int32_t enableAudio = 0;
    int32_t enableVideo = 0;
};

} // namespace RYL
