#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RYL {

// Who may push audio and video: the arguments of the room manager's
// stream-state change requests, for a group, the whole room or some users.
struct RyGroupStreamState
{
    std::string targetGroupId;
    std::string targetSubGroupId;
    int32_t targetRoomId = 0;
    int32_t audioState = 0;
    int32_t videoState = 0;
};

struct RyRoomStreamState
{
    int32_t audioState = 0;
    int32_t videoState = 0;
};

struct RyUserStreamState
{
    int32_t audioState = 0;
    int32_t videoState = 0;
    std::vector<std::string> targetUserIds;
};

} // namespace RYL
