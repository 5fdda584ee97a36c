/*
 * Declares the classes a program derives from to receive the SDK's calls. Engine-wide events and
 * the events of one IHRTCConnection have separate listeners, whose event methods all have empty
 * bodies, so a program overrides just the events it needs. The video and audio observers work on
 * frames instead. Each leaves its capture method pure virtual, so an observer must supply at least
 * that one, while the remaining methods answer with fixed booleans until they are overridden.
 */
#pragma once

#include "hrtc/HRTCTypes.h"

// Interfaces that the SDK calls; every event arrives on one of the SDK's
// own threads.
namespace huawei {
namespace rtc {

// A forward declaration is enough because the listeners below only pass pointers to it.
class IHRTCConnection;

class IHRTCEngineEventHandler
{
public:
    virtual ~IHRTCEngineEventHandler() = default;
    // The casts to void only keep the compiler quiet about unused parameters. An override has to
    // repeat the parameter list exactly and should be marked override; otherwise it becomes a new
    // method and this empty body still runs.
    virtual void onWarning(int code, const char *message) { (void)code, (void)message; }
    virtual void onError(int code, const char *message) { (void)code, (void)message; }
    virtual void onJoinRoomSuccess(const char *roomId, const char *userId) { (void)roomId, (void)userId; }
    virtual void onJoinRoomFailure(int code, const char *message) { (void)code, (void)message; }
    virtual void onLeaveRoom() {}
    virtual void onRejoinRoomSuccess(const char *roomId, const char *userId) { (void)roomId, (void)userId; }
    virtual void onRemoteUserOnline(const char *roomId, const char *userId) { (void)roomId, (void)userId; }
    virtual void onRemoteUserOffline(const char *roomId, const char *userId, int reason)
    {
        (void)roomId, (void)userId, (void)reason;
    }
    virtual void onFirstRemoteVideoDecoded(const char *roomId, const char *userId, int width, int height)
    {
        (void)roomId, (void)userId, (void)width, (void)height;
    }
    virtual void onFirstRemoteAuxiliaryStreamDecoded(const char *roomId, const char *userId, int width, int height)
    {
        (void)roomId, (void)userId, (void)width, (void)height;
    }
    // Both values arrive as plain ints, so a receiver needs a default branch for numbers it does
    // not know.
    virtual void onConnectionStateChanged(int state, int reason) { (void)state, (void)reason; }
    // type 2: camera; state 0 plugged, 1 removed, 2 failed.
    virtual void onDeviceStateChanged(const char *deviceId, int type, int state)
    {
        (void)deviceId, (void)type, (void)state;
    }
    // kind 0 playback, 1 recording.
    virtual void onDeviceVolumeChanged(int kind, int volume, int muted) { (void)kind, (void)volume, (void)muted; }
    virtual void onUserRoleChanged(const char *roomId, int oldRole, int newRole)
    {
        (void)roomId, (void)oldRole, (void)newRole;
    }
    // infos is read together with count, at indexes 0 to count - 1. As count is unsigned, count -
    // 1 wraps to a huge number when count is 0, so loop with i < count.
    virtual void onNetworkQuality(const HRTCQualityInfo *infos, unsigned count) { (void)infos, (void)count; }
    virtual void onScreenShareStarted() {}
    virtual void onScreenShareStopped(int reason) { (void)reason; }
    virtual void onRemoteAuxiliaryStreamAvailable(const char *roomId, const char *userId, bool available)
    {
        (void)roomId, (void)userId, (void)available;
    }
    // state 0 stopped, 1 playing.
    virtual void onRemoteAudioStateChanged(const char *roomId, const char *userId, int state, int reason)
    {
        (void)roomId, (void)userId, (void)state, (void)reason;
    }
    virtual void onRemoteVideoStateChanged(const char *roomId, const char *userId, int state, int reason)
    {
        (void)roomId, (void)userId, (void)state, (void)reason;
    }
    // Frames of views started with the self-render window value 1.
    virtual void onRenderExternalVideoFrame(const char *roomId, int isRemote, const char *userId, HRTCVideoFrame *frame)
    {
        (void)roomId, (void)isRemote, (void)userId, (void)frame;
    }
    virtual void onRenderExternalAuxiliaryFrame(const char *roomId, int isRemote, const char *userId,
                                                HRTCVideoFrame *frame)
    {
        (void)roomId, (void)isRemote, (void)userId, (void)frame;
    }
    virtual void onLocalAudioVolumeIndication(int volume) { (void)volume; }
    virtual void onRemoteAudioVolumeIndication(const HRTCVolumeInfo *infos, unsigned count, int total)
    {
        (void)infos, (void)count, (void)total;
    }
};

// Each event passes the connection as its first argument, where many engine events pass a room id,
// so one listener object can serve several connections and tell them apart by c.
class IHRTCConnectionEventHandler
{
public:
    virtual ~IHRTCConnectionEventHandler() = default;
    virtual void onConnectionError(IHRTCConnection *c, int code, const char *message)
    {
        (void)c, (void)code, (void)message;
    }
    virtual void onConnectionWarning(IHRTCConnection *c, int code, const char *message)
    {
        (void)c, (void)code, (void)message;
    }
    // Shares its name with the engine event but not its parameters. A class deriving from both
    // listeners must override each form separately.
    virtual void onJoinRoomSuccess(IHRTCConnection *c) { (void)c; }
    virtual void onJoinRoomFailure(IHRTCConnection *c, int code) { (void)c, (void)code; }
    virtual void onRejoinRoomSuccess(IHRTCConnection *c) { (void)c; }
    virtual void onLeaveRoom(IHRTCConnection *c) { (void)c; }
    virtual void onUserRoleChanged(IHRTCConnection *c, int oldRole, int newRole)
    {
        (void)c, (void)oldRole, (void)newRole;
    }
    virtual void onRemoteUserOnline(IHRTCConnection *c, const char *userId) { (void)c, (void)userId; }
    // Carries no reason, unlike the engine's event of the same name.
    virtual void onRemoteUserOffline(IHRTCConnection *c, const char *userId) { (void)c, (void)userId; }
    // Takes no reason, while the video counterpart below does, so the two overrides cannot share
    // one signature.
    virtual void onRemoteAudioStateChanged(IHRTCConnection *c, const char *userId, int state)
    {
        (void)c, (void)userId, (void)state;
    }
    virtual void onRemoteVideoStateChanged(IHRTCConnection *c, const char *userId, int state, int reason)
    {
        (void)c, (void)userId, (void)state, (void)reason;
    }
    virtual void onRemoteAudioVolumeIndication(IHRTCConnection *c, const HRTCVolumeInfo *infos, unsigned count,
                                               int total)
    {
        (void)c, (void)infos, (void)count, (void)total;
    }
    virtual void onRemoteAuxiliaryStreamAvailable(IHRTCConnection *c, const char *userId, bool available)
    {
        (void)c, (void)userId, (void)available;
    }
    virtual void onFirstRemoteVideoDecoded(IHRTCConnection *c, const char *userId, int width, int height)
    {
        (void)c, (void)userId, (void)width, (void)height;
    }
};

class IHRTCVideoFrameObserver
{
public:
    virtual ~IHRTCVideoFrameObserver() = default;
    // A captured camera frame, changed in place before it is sent.
    virtual bool onCaptureVideoFrame(HRTCVideoFrame *frame) = 0;
    // These three queries are independent of the frame call: an observer that overrides only
    // onCaptureVideoFrame answers false, true and true here.
    virtual bool getRotationApplied() { return false; }
    virtual bool getMirrorApplied() { return true; }
    virtual bool getSmoothApplied() { return true; }
};

class IHRTCAudioFrameObserver
{
public:
    virtual ~IHRTCAudioFrameObserver() = default;
    // The default leaves the frame untouched and answers true, whereas onMixedAudioFrame also
    // leaves it untouched but answers false. Keep that difference in mind when copying one
    // override to the other.
    virtual bool onPlaybackAudioFrame(HRTCAudioFrame *frame)
    {
        (void)frame;
        return true;
    }
    virtual bool onMixedAudioFrame(HRTCAudioFrame *frame)
    {
        (void)frame;
        return false;
    }
    // A captured microphone frame.
    virtual bool onRecordAudioFrame(HRTCAudioFrame *frame) = 0;
    // All three queries default to true, so an observer interested only in recorded frames has to
    // override the other two to return false.
    virtual bool isPlaybackWanted() { return true; }
    virtual bool isMixedWanted() { return true; }
    virtual bool isRecordWanted() { return true; }
};

} // namespace rtc
} // namespace huawei
