#pragma once

#include "hrtc/IHRTCEventHandler.h"

#include <cstdint>

// The HRTC SDK's engine as this product uses it. Integer results: 0 is
// success. Window values: 0 stops a view, 1 draws through the render
// events, anything else names a window.
namespace huawei {
namespace rtc {

class IHRTCAudioDeviceManager
{
public:
    // count: 30 at most on the way in, the records filled on the way out.
    virtual int listPlaybackDevices(HRTCDeviceInfo *devices, unsigned *count) = 0;
    virtual int listRecordingDevices(HRTCDeviceInfo *devices, unsigned *count) = 0;
    virtual int selectPlaybackDevice(const char *deviceId) = 0;
    virtual int selectRecordingDevice(const char *deviceId) = 0;
    virtual int setPlaybackVolume(int volume) = 0;
    virtual int setRecordingVolume(int volume) = 0;
    virtual int getRecordingVolume(int *volume) = 0;
    virtual int muteRecording(bool mute) = 0;

protected:
    ~IHRTCAudioDeviceManager() = default;
};

class IHRTCVideoDeviceManager
{
public:
    virtual int listVideoDevices(HRTCDeviceInfo *devices, unsigned *count) = 0;
    virtual int selectVideoDevice(const char *deviceId) = 0;

protected:
    ~IHRTCVideoDeviceManager() = default;
};

// Registering null removes an observer and waits for a call under way.
class IHRTCMediaFrameManager
{
public:
    virtual int registerAudioFrameObserver(IHRTCAudioFrameObserver *observer) = 0;
    virtual int registerVideoFrameObserver(IHRTCVideoFrameObserver *observer) = 0;

protected:
    ~IHRTCMediaFrameManager() = default;
};

// Screens and windows; valid until the next request or the engine's release.
class IHRTCScreenSourceEnumerator
{
public:
    virtual int getCount() = 0;
    virtual int getSource(int index, HRTCScreenSource *source) = 0;

protected:
    ~IHRTCScreenSourceEnumerator() = default;
};

// Another room of the same engine, sharing its camera and microphone.
class IHRTCConnection
{
public:
    virtual const char *getRoomId() = 0;
    virtual int setJoinOption(int option) = 0;
    virtual int joinRoom(const HRTCJoinParam &param, int option) = 0;
    virtual int leaveRoom() = 0;
    virtual int setUserRole(int role) = 0;
    virtual int startRemoteView(const char *userId, uintptr_t window, int streamValue) = 0;
    virtual int setRemoteRenderOption(const char *userId, int option) = 0;
    virtual int stopRemoteView(const char *userId) = 0;
    virtual int startRemoteAuxView(const char *userId, uintptr_t window) = 0;
    virtual int setRemoteAuxRenderOption(const char *userId, int option) = 0;
    virtual int stopRemoteAuxView(const char *userId) = 0;
    virtual int setRemoteStreamType(const char *userId, int type) = 0;
    virtual int muteRemoteAudio(const char *userId, bool mute) = 0;
    virtual int muteRemoteVideo(const char *userId, bool mute) = 0;
    virtual int muteAllRemoteVideo(bool mute) = 0;

protected:
    ~IHRTCConnection() = default;
};

class IHRTCEngine
{
public:
    virtual int setLogConfig(int enable, const HRTCLogInfo &info) = 0;
    virtual int initialize(const char *server, const char *appId, IHRTCEngineEventHandler *handler) = 0;
    // Leaves every room and ends every event, frame and observer call; the
    // engine and its connections are gone afterwards.
    virtual void release() = 0;
    virtual IHRTCAudioDeviceManager *getAudioDeviceManager() = 0;
    virtual IHRTCVideoDeviceManager *getVideoDeviceManager() = 0;
    virtual IHRTCMediaFrameManager *getMediaFrameManager() = 0;
    // Null when the room already has a connection.
    virtual IHRTCConnection *createConnection(const char *roomId, IHRTCConnectionEventHandler *handler) = 0;
    virtual int enableSelfRenderA(int local, int remote) = 0;
    virtual int enableSelfRenderB(int local, int remote) = 0;

    virtual int prepareJoinA() = 0;
    virtual int prepareJoinB() = 0;
    virtual int setJoinOption(int option) = 0;
    virtual int joinRoom(const HRTCJoinParam &param, const char *roomId, int option) = 0;
    virtual int leaveRoom() = 0;
    virtual int setUserRole(int role) = 0;

    virtual int enableLocalVideo(bool enable) = 0;
    virtual int enableLocalAudio(int level) = 0;
    virtual int startLocalView(uintptr_t window, int option) = 0;
    virtual int previewStep() = 0;
    virtual int muteLocalVideo(bool mute) = 0;
    virtual int muteLocalAudio(bool mute) = 0;
    virtual int setVideoEncoderConfigs(int mode, const HRTCVideoEncoderConfig *configs, int count) = 0;
    virtual int setLocalViewMirror(int type) = 0;
    virtual int setEncoderMirror(int type) = 0;
    virtual int enableAudioVolumeIndication(int intervalMs) = 0;
    virtual int setVolumeIndicationOption(int option) = 0;
    virtual int enableSystemAudioLoopback(bool enable) = 0;

    virtual int startRemoteView(const char *userId, uintptr_t window, int streamValue) = 0;
    virtual int setRemoteRenderOption(const char *userId, int option) = 0;
    virtual int stopRemoteView(const char *userId) = 0;
    virtual int startRemoteAuxView(const char *userId, uintptr_t window) = 0;
    virtual int setRemoteAuxRenderOption(const char *userId, int option) = 0;
    virtual int stopRemoteAuxView(const char *userId) = 0;
    virtual int setRemoteStreamType(const char *userId, int type) = 0;
    virtual int muteRemoteAudio(const char *userId, bool mute) = 0;
    virtual int muteRemoteVideo(const char *userId, bool mute) = 0;
    virtual int muteAllRemoteAudio(bool mute) = 0;
    virtual int muteAllRemoteVideo(bool mute) = 0;

    virtual IHRTCScreenSourceEnumerator *getScreenSourceEnumerator(int kind) = 0;
    virtual int setScreenShareFlag(bool flag) = 0;
    virtual int selectScreenShareTarget(const HRTCScreenSource &source, const HRTCScreenShareParam &param) = 0;
    virtual int setScreenShareEncoderConfig(const HRTCScreenShareEncoderConfig &config) = 0;
    virtual int startScreenShare() = 0;
    virtual int stopScreenShare() = 0;

protected:
    ~IHRTCEngine() = default;
};

// Entry points of the library, looked up by name.
extern "C" {
typedef IHRTCEngine *(*HRTCGetEngineFn)();
typedef IHRTCEngine *(*HRTCCreateFn)();
}

} // namespace rtc
} // namespace huawei
