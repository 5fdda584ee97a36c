#pragma once

#include <cstdint>

namespace RYL {

// Who may publish in the session: the enableVideo and enableAudio values of
// the room, the parent room, the group, the sub group and the own member.
// A value whose record is absent is 1.
struct RyLiveStreamState
{
    int32_t roomVideo = 1;
    int32_t roomAudio = 1;
    int32_t parentRoomVideo = 1;
    int32_t parentRoomAudio = 1;
    int32_t groupVideo = 1;
    int32_t groupAudio = 1;
    int32_t subGroupVideo = 1;
    int32_t subGroupAudio = 1;
    int32_t userVideo = 1;
    int32_t userAudio = 1;
};

} // namespace RYL
