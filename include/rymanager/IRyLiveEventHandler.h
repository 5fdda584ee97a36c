#pragma once

#include "rymanager/RyLiveStreamState.h"

#include <string>

namespace RYL {

// The caller's handler of the live manager. Called on the caller's thread,
// on an HTTP worker (replies) or on the signal manager's dispatch thread;
// never after the manager's release has returned.
class IRyLiveEventHandler
{
public:
    virtual ~IRyLiveEventHandler() = default;

    virtual void onError(int code, std::string message)
    {
        (void)code;
        (void)message;
    }
    // The live resources are loaded and the engines initialised: the join
    // records and engines may be read.
    virtual void onInitialized() {}
    // scope: 0 room or parent room, 1 group, 2 sub group, 3 own member.
    virtual void onStreamStateChanged(RyLiveStreamState state, int scope)
    {
        (void)state;
        (void)scope;
    }
    // Another member's publish flags changed.
    virtual void onLiveUserStreamStateChanged(int enableVideo, int enableAudio, std::string userId)
    {
        (void)enableVideo;
        (void)enableAudio;
        (void)userId;
    }
    // The member moved to another sub group; its join record is new.
    virtual void onSubGroupChanged() {}
    // 0 ready, 1 request failed, 2 no resource, 3 engine not initialised.
    virtual void onLiveTempGroupInitialized(int result) { (void)result; }
};

} // namespace RYL
