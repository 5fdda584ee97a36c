#pragma once

#include "rymanager/RyIMMuteState.h"

#include <cstdint>
#include <string>

namespace RYL {

// The caller's handler of the IM manager's events. Called on the thread of
// the event (the signal manager's dispatch worker, a business API worker or
// the caller's own thread). A handler may unregister handlers or release the
// IM manager from inside its call; what it removed is not called after it.
class IRyIMEventHandler
{
public:
    virtual ~IRyIMEventHandler() = default;

    // The mute state of the room or the parent room changed; mute is the
    // local member's overall state.
    virtual void onMute(bool mute, RyIMMuteState state)
    {
        (void)mute;
        (void)state;
    }
    // A member's mute flag changed; mute is the local member's overall state.
    virtual void onUserMute(std::string userId, bool mute)
    {
        (void)userId;
        (void)mute;
    }
    virtual void onError(int32_t code, std::string message)
    {
        (void)code;
        (void)message;
    }
    virtual void onInitialized() {}
};

} // namespace RYL
