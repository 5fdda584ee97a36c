#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// A room as the caller sees it.
struct RyRoomInfo
{
    std::string name;
    std::string estimatedStartTime;
    std::string estimatedEndTime;
    int32_t status = 0;
    int32_t mode = 0;
    bool enableVideo = false;
    bool enableAudio = false;
};

} // namespace RYL
