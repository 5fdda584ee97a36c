#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// A temporary group to open: the room it lives in (0: not set) and its id.
struct RyTempLiveParam
{
    int32_t scopeRoomId = 0;
    std::string tempLiveId;
};

} // namespace RYL
