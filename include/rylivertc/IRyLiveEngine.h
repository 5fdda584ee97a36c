#pragma once

#include "rylivertc/IRyLiveAudioFrameCallback.h"
#include "rylivertc/IRyLiveEngineEventHandler.h"
#include "rylivertc/IRyLiveVideoRenderCallback.h"
#include "rylivertc/IRyScreenCaptureSourceList.h"
#include "rylivertc/RyLiveRecords.h"

namespace RYL {

// One real-time audio and video engine; every RTC back end implements it.
// Expected order: init, (registerEventHandle, settings), join, onJoin(0),
// setRole(1) and publish to send, startRemoteView per remote user, leave,
// onLeave, release. Each join is answered once, in the order asked, for
// as long as the handler is registered: by onJoin, or by onError with
// -10202 (an unusable join record) or -10203 (a join the engine did not
// start, a leave ended it before it started among them).
class RYLIVERTC_API IRyLiveEngine
{
public:
    virtual ~IRyLiveEngine() = default;
    virtual int init(const RyLiveInitContext &context) = 0;
    virtual void registerEventHandle(IRyLiveEngineEventHandler *handler) = 0;
    virtual void join(const RyLiveJoinContext &context) = 0;
    virtual void leave() = 0;
    virtual void setRole(int role) = 0;
    virtual void setProfile(int profile) = 0;
    virtual void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config) = 0;
    virtual void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config) = 0;
    virtual void setupLocalVideoHwnd(HWND window) = 0;
    virtual void setupRemoteVideoView(const char *userId, HWND window) = 0;
    virtual void setupRemoteSubStreamView(const char *userId, HWND window) = 0;
    virtual int setLocalVideoRenderCallback(int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback) = 0;
    virtual int setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                             IRyLiveVideoRenderCallback *callback) = 0;
    virtual void startPreview() = 0;
    virtual void stopPreview() = 0;
    virtual void startRemoteView(const char *userId) = 0;
    virtual void stopRemoteView(const char *userId) = 0;
    virtual void startRemoteSubStreamView(const char *userId) = 0;
    virtual void stopRemoteSubStreamView(const char *userId) = 0;
    virtual void publish() = 0;
    virtual void unpublish() = 0;
    virtual void enableLocalVideo(bool enable) = 0;
    virtual void enableLocalAudio(bool enable) = 0;
    virtual void muteLocalVideoStream(bool mute) = 0;
    virtual void muteLocalAudioStream(bool mute) = 0;
    virtual void enableAudioVolumeEvaluation(int intervalMs) = 0;
    virtual void setLogConfiguration(RyLiveLogConfig config) = 0;
    virtual IRyScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize) = 0;
    virtual void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &captureRect,
                                           RyScreenCaptureProperty property) = 0;
    virtual void startScreenCapture(HWND window) = 0;
    virtual void pauseScreenCapture() = 0;
    virtual void resumeScreenCapture() = 0;
    virtual void stopScreenCapture() = 0;
    virtual void setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config) = 0;
    virtual void setSubVideoMixVolume(int volume) = 0;
    virtual void startSystemAudioLoopback(const char *path) = 0;
    virtual void stopSystemAudioLoopback() = 0;
    virtual void setSystemAudioLoopbackVolume(int volume) = 0;
    virtual void setWaterMark(const RyLiveWaterMark &mark) = 0;
    virtual void enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config) = 0;
    virtual void setupRemoteVideoStreamType(const char *userId, int streamType) = 0;
    virtual void muteRemoteAudioStream(const char *userId, bool mute) = 0;
    virtual void muteRemoteVideoStream(const char *userId, bool mute) = 0;
    virtual void muteRemoteAllAudioStream(bool mute) = 0;
    virtual void muteRemoteAllVideoStream(bool mute) = 0;
    virtual void setLocalViewMirror(bool mirror) = 0;
    virtual void setVideoEncoderMirror(bool mirror) = 0;
    virtual int getAudioCaptureVolume() = 0;
    virtual void setAudioCaptureVolume(int volume) = 0;
    // null removes the callback; -1 where a back end has no audio frames.
    virtual int setAudioFrameCallback(IRyLiveAudioFrameCallback *callback)
    {
        (void)callback;
        return -1;
    }
    virtual int release() = 0;
};

} // namespace RYL
