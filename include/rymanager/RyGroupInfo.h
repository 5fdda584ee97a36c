#pragma once

#include <cstdint>
#include <string>

namespace RYL {

// A group or sub-group as the caller sees it.
struct RyGroupInfo
{
    std::string groupId;
    int32_t enableAudio = 0;
    int32_t enableVideo = 0;
};

} // namespace RYL
