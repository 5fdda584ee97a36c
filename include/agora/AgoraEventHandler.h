#pragma once

#include "agora/AgoraTypes.h"

namespace agora {
namespace rtc {

// What the engine tells its owner, on the engine's own thread. Every
// notice has an empty default body.
class IRtcEngineEventHandler
{
public:
    virtual ~IRtcEngineEventHandler() = default;

    virtual void onWarning(int code, const char *message) { (void)code, (void)message; }
    virtual void onError(int code, const char *message) { (void)code, (void)message; }
    // The local user is in the channel.
    virtual void onChannelJoined(const char *channel, UserId uid, int elapsedMs)
    {
        (void)channel, (void)uid, (void)elapsedMs;
    }
    virtual void onChannelLeft(int seconds) { (void)seconds; }
    virtual void onRoleChanged(int oldRole, int newRole) { (void)oldRole, (void)newRole; }
    virtual void onUserJoined(UserId uid, int elapsedMs) { (void)uid, (void)elapsedMs; }
    // reason: 0 left, 1 dropped, 2 became audience.
    virtual void onUserOffline(UserId uid, int reason) { (void)uid, (void)reason; }
    // uid 0 or the own id: the local user. Qualities 1 best .. 6 down, 0 unknown.
    virtual void onNetworkQuality(UserId uid, int sendQuality, int receiveQuality)
    {
        (void)uid, (void)sendQuality, (void)receiveQuality;
    }
    virtual void onSpeakerVolumes(const SpeakerVolume *speakers, unsigned int count, int totalVolume)
    {
        (void)speakers, (void)count, (void)totalVolume;
    }
    virtual void onRemoteDecodingStarted(UserId uid, int width, int height, int elapsedMs)
    {
        (void)uid, (void)width, (void)height, (void)elapsedMs;
    }
    virtual void onLocalFirstFrame(int width, int height, int elapsedMs) { (void)width, (void)height, (void)elapsedMs; }
    // state: 0 stopped, 1 capturing, 2 sending, 3 failed.
    virtual void onLocalVideoStateChanged(int state, int reason) { (void)state, (void)reason; }
    // state: 0 stopped, 1 starting, 2 decoding, 3 frozen, 4 failed.
    virtual void onRemoteVideoStateChanged(UserId uid, int state, int reason, int elapsedMs)
    {
        (void)uid, (void)state, (void)reason, (void)elapsedMs;
    }
};

} // namespace rtc
} // namespace agora
