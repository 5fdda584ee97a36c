#pragma once

#include "trtc/TRTCTypeDef.h"

namespace trtc {

// Room, member, stream and network events; every one has an empty default.
class ITRTCCloudCallback
{
public:
    virtual ~ITRTCCloudCallback() = default;
    virtual void onError(int /*errCode*/, const char * /*errMsg*/, void * /*extraInfo*/) {}
    virtual void onWarning(int /*warningCode*/, const char * /*warningMsg*/, void * /*extraInfo*/) {}
    virtual void onEnterRoom(int /*result*/) {}
    virtual void onExitRoom(int /*reason*/) {}
    virtual void onSwitchRole(int /*errCode*/, const char * /*errMsg*/) {}
    virtual void onRemoteUserEnterRoom(const char * /*userId*/) {}
    virtual void onRemoteUserLeaveRoom(const char * /*userId*/, int /*reason*/) {}
    virtual void onUserVideoAvailable(const char * /*userId*/, bool /*available*/) {}
    virtual void onUserSubStreamAvailable(const char * /*userId*/, bool /*available*/) {}
    virtual void onUserAudioAvailable(const char * /*userId*/, bool /*available*/) {}
    virtual void onFirstVideoFrame(const char * /*userId*/, const TRTCVideoStreamType /*streamType*/,
                                   const int /*width*/, const int /*height*/)
    {
    }
    virtual void onFirstAudioFrame(const char * /*userId*/) {}
    virtual void onSendFirstLocalVideoFrame(const TRTCVideoStreamType /*streamType*/) {}
    virtual void onSendFirstLocalAudioFrame() {}
    virtual void onNetworkQuality(TRTCQualityInfo /*localQuality*/, TRTCQualityInfo * /*remoteQuality*/,
                                  uint32_t /*remoteQualityCount*/)
    {
    }
    virtual void onConnectionLost() {}
    virtual void onTryToReconnect() {}
    virtual void onConnectionRecovery() {}
    virtual void onUserVoiceVolume(TRTCVolumeInfo * /*userVolumes*/, uint32_t /*userVolumesCount*/,
                                   uint32_t /*totalVolume*/)
    {
    }
    virtual void onScreenCaptureStarted() {}
    virtual void onScreenCaptureStoped(int /*reason*/) {}
    // Hot-plug of the shared cloud: type TRTCDeviceType, state TRTCDeviceState.
    virtual void onDeviceChange(const char * /*deviceId*/, int /*type*/, int /*state*/) {}
    virtual void onCameraDidReady() {}
    virtual void onMicDidReady() {}
    virtual void onTestMicVolume(uint32_t /*volume*/) {}
    virtual void onTestSpeakerVolume(uint32_t /*volume*/) {}
};

// Frames for callers that draw them themselves.
class ITRTCVideoRenderCallback
{
public:
    virtual ~ITRTCVideoRenderCallback() = default;
    virtual void onRenderVideoFrame(const char *userId, TRTCVideoStreamType streamType, TRTCVideoFrame *frame) = 0;
};

// Audio: captured microphone audio, and what is played.
class ITRTCAudioFrameCallback
{
public:
    virtual ~ITRTCAudioFrameCallback() = default;
    virtual void onCapturedAudioFrame(TRTCAudioFrame * /*frame*/) {}
    virtual void onPlayAudioFrame(TRTCAudioFrame * /*frame*/, const char * /*userId*/) {}
    virtual void onMixedPlayAudioFrame(TRTCAudioFrame * /*frame*/) {}
};

} // namespace trtc
