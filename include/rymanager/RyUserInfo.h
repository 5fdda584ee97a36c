#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// One room member as the SDK hands it to its caller (room and IM events,
// user lists). A new record is all zero, false and empty.
struct RyUserInfo
{
    int32_t roomId = 0;
    std::string userId;
    std::string userName;
    std::string groupFlag;
    std::string groupId;
    std::string subGroupId;
    bool mute = false;
    int32_t role = 0;
    int32_t status = 0;
    int32_t enableAudio = 0;
    int32_t enableVideo = 0;
};

} // namespace RYL
