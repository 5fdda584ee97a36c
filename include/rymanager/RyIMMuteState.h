#pragma once

namespace RYL {

// Who is muted, as the local member sees it: the member itself, its room and
// the parent room. A flag is false while its record is not loaded.
struct RyIMMuteState
{
    bool selfMute = false;
    bool roomMute = false;
    bool parentRoomMute = false;
};

} // namespace RYL
