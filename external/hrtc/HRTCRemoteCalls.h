/*
 * Supplies ready overrides of the remote users' calls for an interface given as the template
 * parameter; each one fetches the link and returns its result unchanged. Ids pass through
 * unchecked, so null and empty ones are dealt with in HRTCRoomLink. The interface must declare all
 * these calls as virtual, or the overrides do not compile.
 */
#pragma once

#include "hrtc/HRTCRoomLink.h"

namespace hrtcsim {

// The remote users' calls that the engine's interface and a connection's
// name alike, answered once by the room link of either.
template <typename Interface>
class HRTCRemoteCalls : public Interface
{
public:
    int startRemoteView(const char *userId, uintptr_t window, int streamValue) override
    {
        return link().startRemoteView(userId, window, streamValue);
    }
    int setRemoteRenderOption(const char *userId, int option) override
    {
        return link().setRemoteRenderOption(userId, option);
    }
    int stopRemoteView(const char *userId) override { return link().stopRemoteView(userId); }
    int startRemoteAuxView(const char *userId, uintptr_t window) override
    {
        return link().startRemoteAuxView(userId, window);
    }
    int setRemoteAuxRenderOption(const char *userId, int option) override
    {
        return link().setRemoteAuxRenderOption(userId, option);
    }
    int stopRemoteAuxView(const char *userId) override { return link().stopRemoteAuxView(userId); }
    int setRemoteStreamType(const char *userId, int type) override { return link().setRemoteStreamType(userId, type); }
    int muteRemoteAudio(const char *userId, bool mute) override { return link().muteRemoteAudio(userId, mute); }
    int muteRemoteVideo(const char *userId, bool mute) override { return link().muteRemoteVideo(userId, mute); }
    int muteAllRemoteVideo(bool mute) override { return link().muteAllRemoteVideo(mute); }

protected:
    // Asked for on every call, so it must return a link that lives as long as the object. Being
    // pure, it must not be called while this base is constructed or destroyed.
    virtual HRTCRoomLink &link() = 0;
};

} // namespace hrtcsim
