#pragma once

#include "trtc/TRTCCloudCallback.h"
#include "trtc/TRTCTypeDef.h"

namespace trtc {

// One cloud: a connection to one room with its local capture. The shared
// instance is process-wide; sub clouds join further rooms.
class ITRTCCloud
{
protected:
    virtual ~ITRTCCloud() = default;

public:
    virtual ITRTCCloud *createSubCloud() = 0;
    virtual void destroySubCloud(ITRTCCloud *cloud) = 0;

    // Room. Removing a callback waits for a call of it under way (unless
    // made from inside that call); nothing reaches it afterwards.
    virtual void addCallback(ITRTCCloudCallback *callback) = 0;
    virtual void removeCallback(ITRTCCloudCallback *callback) = 0;
    virtual void enterRoom(const TRTCParams &params, TRTCAppScene scene) = 0;
    virtual void exitRoom() = 0;
    virtual void switchRole(TRTCRoleType role) = 0;

    // Local capture and sending.
    virtual void startLocalPreview(HWND rendView) = 0;
    virtual void stopLocalPreview() = 0;
    virtual void muteLocalVideo(bool mute) = 0;
    virtual void startLocalAudio() = 0;
    virtual void stopLocalAudio() = 0;
    virtual void muteLocalAudio(bool mute) = 0;
    virtual void setVideoEncoderParam(const TRTCVideoEncParam &params) = 0;
    virtual int enableEncSmallVideoStream(bool enable, const TRTCVideoEncParam &smallVideoParam) = 0;
    virtual void setVideoEncoderMirror(bool mirror) = 0;
    virtual void setLocalViewMirror(bool mirror) = 0;
    virtual void setAudioCaptureVolume(int volume) = 0;
    virtual int getAudioCaptureVolume() = 0;
    virtual void enableAudioVolumeEvaluation(uint32_t interval) = 0;

    // Remote streams.
    virtual void startRemoteView(const char *userId, HWND rendView) = 0;
    virtual void stopRemoteView(const char *userId) = 0;
    virtual void stopAllRemoteView() = 0;
    virtual void startRemoteSubStreamView(const char *userId, HWND rendView) = 0;
    virtual void stopRemoteSubStreamView(const char *userId) = 0;
    virtual int setRemoteVideoStreamType(const char *userId, TRTCVideoStreamType type) = 0;
    virtual void muteRemoteAudio(const char *userId, bool mute) = 0;
    virtual void muteRemoteVideoStream(const char *userId, bool mute) = 0;
    virtual void muteAllRemoteAudio(bool mute) = 0;
    virtual void muteAllRemoteVideoStreams(bool mute) = 0;

    // Custom rendering and audio frames. Replacing or removing a callback
    // waits for a call of the old one under way; 0 on success.
    virtual int setLocalVideoRenderCallback(TRTCVideoPixelFormat pixelFormat, TRTCVideoBufferType bufferType,
                                            ITRTCVideoRenderCallback *callback) = 0;
    virtual int setRemoteVideoRenderCallback(const char *userId, TRTCVideoPixelFormat pixelFormat,
                                             TRTCVideoBufferType bufferType, ITRTCVideoRenderCallback *callback) = 0;
    virtual int setAudioFrameCallback(ITRTCAudioFrameCallback *callback) = 0;

    // Screen sharing (sub stream) and system sound.
    virtual ITRTCScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize) = 0;
    virtual void selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const RECT &captureRect,
                                           const TRTCScreenCaptureProperty &property) = 0;
    virtual void startScreenCapture(HWND rendView, TRTCVideoStreamType type, TRTCVideoEncParam *params) = 0;
    virtual void pauseScreenCapture() = 0;
    virtual void resumeScreenCapture() = 0;
    virtual void stopScreenCapture() = 0;
    virtual void setSubStreamEncoderParam(const TRTCVideoEncParam &params) = 0;
    virtual void setSubStreamMixVolume(uint32_t volume) = 0;
    virtual void startSystemAudioLoopback(const char *path) = 0;
    virtual void stopSystemAudioLoopback() = 0;
    virtual void setSystemAudioLoopbackVolume(uint32_t volume) = 0;
    virtual void setWaterMark(TRTCVideoStreamType streamType, const char *srcData, TRTCWaterMarkSrcType srcType,
                              uint32_t nWidth, uint32_t nHeight, float xOffset, float yOffset, float fWidthRatio) = 0;

    // Devices, shared by every cloud of the process. A current device that
    // is unplugged falls back to the first one listed.
    virtual ITRTCDeviceCollection *getCameraDevicesList() = 0;
    virtual void setCurrentCameraDevice(const char *deviceId) = 0;
    virtual ITRTCDeviceInfo *getCurrentCameraDevice() = 0;
    virtual ITRTCDeviceCollection *getMicDevicesList() = 0;
    virtual void setCurrentMicDevice(const char *micId) = 0;
    virtual ITRTCDeviceInfo *getCurrentMicDevice() = 0;
    virtual void setCurrentMicDeviceVolume(uint32_t volume) = 0;
    virtual uint32_t getCurrentMicDeviceVolume() = 0;
    virtual ITRTCDeviceCollection *getSpeakerDevicesList() = 0;
    virtual void setCurrentSpeakerDevice(const char *speakerId) = 0;
    virtual ITRTCDeviceInfo *getCurrentSpeakerDevice() = 0;
    virtual void setCurrentSpeakerVolume(uint32_t volume) = 0;
    virtual uint32_t getCurrentSpeakerVolume() = 0;
    // Device tests: the camera test draws into the window and reports
    // onCameraDidReady; the microphone test reports onMicDidReady and then
    // onTestMicVolume every interval; the speaker test reports
    // onTestSpeakerVolume while it plays the file (onError when it cannot).
    virtual void startCameraDeviceTest(HWND rendView) = 0;
    virtual void stopCameraDeviceTest() = 0;
    virtual void startMicDeviceTest(uint32_t interval) = 0;
    virtual void stopMicDeviceTest() = 0;
    virtual void startSpeakerDeviceTest(const char *testAudioFilePath) = 0;
    virtual void stopSpeakerDeviceTest() = 0;

    // Logs and experimental commands.
    virtual void setLogLevel(int level) = 0;
    virtual void setLogDirPath(const char *path) = 0;
    virtual void callExperimentalAPI(const char *jsonStr) = 0;
};

} // namespace trtc

// The process-wide cloud, created on the first call.
extern "C" TRTC_API trtc::ITRTCCloud *getTRTCShareInstance();
// Ends the process-wide cloud; a later getTRTCShareInstance makes a new one.
extern "C" TRTC_API void destroyTRTCShareInstance();
