/*
 * Every event has an empty default body, so a handler overrides just what it needs. An event can
 * arrive inside an engine call on the caller's own thread, so holding a non-recursive lock across
 * that call deadlocks if the override takes the same lock.
 */
#pragma once

#include "rylivertc/RyLiveRecords.h"

#include <string>

namespace RYL {

// Implemented by the caller. Events arrive on the vendor's threads, and
// from within some operations on the caller's thread; records live only
// for the call.
class RYLIVERTC_API IRyLiveEngineEventHandler
{
public:
    virtual ~IRyLiveEngineEventHandler() = default;
    virtual void onError(int code, const char *message) { (void)code, (void)message; }
    virtual void onWarning(int code, const char *message) { (void)code, (void)message; }
    // 0 means joined, after which role and publish calls may follow. A join can instead be
    // answered by onError with -10202 or -10203, so override both to see each outcome.
    virtual void onJoin(int result) { (void)result; }
    virtual void onRejoin() {}
    virtual void onLeave() {}
    virtual void onRoleChanged(int oldRole, int newRole) { (void)oldRole, (void)newRole; }
    virtual void onUserJoined(const char *userId, int elapsed) { (void)userId, (void)elapsed; }
    virtual void onUserOffline(const char *userId, int reason) { (void)userId, (void)reason; }
    // 0 connection lost, 3 reconnecting, 2 recovered.
    virtual void onConnectionStateChanged(int state) { (void)state; }
    // The array holds count records and ends with the call; copy entries to keep them.
    virtual void onUserVoiceVolume(RyLiveVolumeInfo *volumes, unsigned count, int totalVolume)
    {
        (void)volumes, (void)count, (void)totalVolume;
    }
    virtual void onAudioDeviceVolumeChanged(int deviceType, int volume, bool muted)
    {
        (void)deviceType, (void)volume, (void)muted;
    }
    virtual void onLocalVideoStateChanged(int state, int detail) { (void)state, (void)detail; }
    // Here userId is a string by value, which the override may keep, unlike the pointer in
    // onUserJoined.
    virtual void onRemoteVideoStateChanged(int state, std::string userId, int reason)
    {
        (void)state, (void)userId, (void)reason;
    }
    virtual void onFirstLocalVideoFrame(int state, int streamType, int width, int height)
    {
        (void)state, (void)streamType, (void)width, (void)height;
    }
    virtual void onFirstRemoteVideoFrame(int state, std::string userId, int reason, int streamType, int width,
                                         int height)
    {
        (void)state, (void)userId, (void)reason, (void)streamType, (void)width, (void)height;
    }
    virtual void onLocalAudioStateChanged(int state) { (void)state; }
    virtual void onRemoteAudioStateChanged(int state, std::string userId, int reason)
    {
        (void)state, (void)userId, (void)reason;
    }
    // Called by no engine.
    virtual void onReserved1() {}
    virtual void onReserved2() {}
    virtual void onReserved3() {}
    // The reserved methods above hold virtual table slots; removing one shifts this method's slot
    // and breaks handlers built against the old layout.
    virtual void onNetworkQualityChanged(RyLiveNetworkQuality local, RyLiveNetworkQuality *remote, unsigned count)
    {
        (void)local, (void)remote, (void)count;
    }
};

} // namespace RYL
