#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// What the caller gives the room manager to log a member into a room.
struct RyRoomLoginParam
{
    int32_t appId = 0;
    std::string requestId;
    int64_t expire = 0;
    int64_t tokenExpire = 0;
    std::string random;
    int32_t roomId = 0;
    std::string userId;
    std::string userGroup;
    std::string name;
    std::string sign;
    std::string groupId;
    std::string subGroupId;
    int32_t role = 0;
};

} // namespace RYL
