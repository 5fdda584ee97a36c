#pragma once

#include "rylivertc/RyLiveDeviceChangeHRTC.h"
#include "rylivertc/RyJoinQueue.h"
#include "rylivertc/RyLiveEngineHRTCBase.h"
#include "rylivertc/RyScreenCaptureSourceListHRTC.h"

#include "rylivertc/IRyLiveEngine.h"

#include "hrtc/IHRTCEngine.h"
#include "rycommon/RyLogParams.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {

// The live engine over the HRTC SDK, which the holder opens at run time and
// shares with the HRTC sub-engines. The object is the SDK's event handler
// and frame observer. Joins queue until the SDK reports the current room
// left (or its join failed); a leave refuses the joins still waiting; role changes, unpublishing while sharing and the
// start of sharing wait (at most 10 s) for the SDK's confirmation. Events are never handed to the caller under a lock
// of the engine.
//
// Its members are defined in RyLiveEngineHRTCImpl.cpp (set-up, join, leave,
// role, publishing and release) and in
// RyLiveEngineHRTCMedia.cpp (encoders, preview, remote views, render
// callbacks, mutes, mirrors, volumes, loopback, the watermark),
// RyLiveEngineHRTCScreen.cpp (screen and window sharing) and
// RyLiveEngineHRTCEvents.cpp (the SDK's events and frames for the caller).
class RyLiveEngineHRTCImpl : public RyLiveEngineHRTCBase,
                             public huawei::rtc::IHRTCEngineEventHandler,
                             public huawei::rtc::IHRTCAudioFrameObserver,
                             public huawei::rtc::IHRTCVideoFrameObserver
{
public:
    RyLiveEngineHRTCImpl();
    ~RyLiveEngineHRTCImpl() override;

    // How long a join waits for the SDK's answer of a join that a leave
    // ended, or for its left event (RyJoinQueue::kDefaultWaitBoundMs); tests
    // shorten it.
    void setJoinWaitBoundMs(int ms) { m_joins.setWaitBoundMs(ms); }

    // Set-up, room and roles.
    int init(const RyLiveInitContext &context) override;
    void registerEventHandle(IRyLiveEngineEventHandler *handler) override;
    void join(const RyLiveJoinContext &context) override;
    void leave() override;
    void setRole(int role) override;
    void setProfile(int profile) override;
    void publish() override;
    void unpublish() override;
    void setLogConfiguration(RyLiveLogConfig config) override;
    int release() override;

    // Media.
    void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config) override;
    void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config) override;
    void setupLocalVideoHwnd(HWND window) override;
    int setLocalVideoRenderCallback(int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback) override;
    void startPreview() override;
    void stopPreview() override;
    void enableLocalVideo(bool enable) override;
    void enableLocalAudio(bool enable) override;
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    void setSubVideoMixVolume(int volume) override;
    void startSystemAudioLoopback(const char *path) override;
    void stopSystemAudioLoopback() override;
    void setSystemAudioLoopbackVolume(int volume) override;
    void setWaterMark(const RyLiveWaterMark &mark) override;
    void enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config) override;
    void muteRemoteAllAudioStream(bool mute) override;
    void muteRemoteAllVideoStream(bool mute) override;
    void setLocalViewMirror(bool mirror) override;
    void setVideoEncoderMirror(bool mirror) override;
    int getAudioCaptureVolume() override;
    void setAudioCaptureVolume(int volume) override;
    int setAudioFrameCallback(IRyLiveAudioFrameCallback *callback) override;

    // Screen sharing.
    IRyScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize) override;
    void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &captureRect,
                                   RyScreenCaptureProperty property) override;
    void startScreenCapture(HWND window) override;
    void pauseScreenCapture() override;
    void resumeScreenCapture() override;
    void stopScreenCapture() override;
    void setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config) override;

    // SDK events.
    void onWarning(int code, const char *message) override;
    void onError(int code, const char *message) override;
    void onJoinRoomSuccess(const char *roomId, const char *userId) override;
    void onJoinRoomFailure(int code, const char *message) override;
    void onLeaveRoom() override;
    void onRejoinRoomSuccess(const char *roomId, const char *userId) override;
    void onRemoteUserOnline(const char *roomId, const char *userId) override;
    void onRemoteUserOffline(const char *roomId, const char *userId, int reason) override;
    void onFirstRemoteVideoDecoded(const char *roomId, const char *userId, int width, int height) override;
    void onFirstRemoteAuxiliaryStreamDecoded(const char *roomId, const char *userId, int width, int height) override;
    void onConnectionStateChanged(int state, int reason) override;
    void onDeviceStateChanged(const char *deviceId, int type, int state) override;
    void onDeviceVolumeChanged(int kind, int volume, int muted) override;
    void onUserRoleChanged(const char *roomId, int oldRole, int newRole) override;
    void onNetworkQuality(const huawei::rtc::HRTCQualityInfo *infos, unsigned count) override;
    void onScreenShareStarted() override;
    void onScreenShareStopped(int reason) override;
    void onRemoteAuxiliaryStreamAvailable(const char *roomId, const char *userId, bool available) override;
    void onRemoteAudioStateChanged(const char *roomId, const char *userId, int state, int reason) override;
    void onRemoteVideoStateChanged(const char *roomId, const char *userId, int state, int reason) override;
    void onRenderExternalVideoFrame(const char *roomId, int isRemote, const char *userId,
                                    huawei::rtc::HRTCVideoFrame *frame) override;
    void onRenderExternalAuxiliaryFrame(const char *roomId, int isRemote, const char *userId,
                                        huawei::rtc::HRTCVideoFrame *frame) override;
    void onLocalAudioVolumeIndication(int volume) override;
    void onRemoteAudioVolumeIndication(const huawei::rtc::HRTCVolumeInfo *infos, unsigned count, int total) override;

    // Frames.
    bool onRecordAudioFrame(huawei::rtc::HRTCAudioFrame *frame) override;
    bool onCaptureVideoFrame(huawei::rtc::HRTCVideoFrame *frame) override;
    virtual void onRenderFrame(const char *roomId, int isRemote, const char *userId, huawei::rtc::HRTCVideoFrame *frame,
                               bool aux);

protected:
    RyHrtcRoom room() const override { return RyHrtcRoom(m_hwEngine.load()); }

private:
    RyJoinQueue::Refusal doJoin(const RyLiveJoinContext &context);
    RyJoinQueue::Start startJoin();
    // After a leave that left a join's answer owed: the next join starts
    // when the answer has not come within the bound.
    void boundOwedAnswer();
    // Stops the local view and the camera; the preview is off.
    void endPreview();
    // Keeps (or, disabled, drops) the encoder entry of the stream key and
    // hands the table to the SDK engine.
    void applyVideoEncoderParam(int key, bool enable, const RyLiveVideoEncoderConfig &config);
    void applyMirror(const char *event, bool mirror, int (huawei::rtc::IHRTCEngine::*set)(int));

    std::unique_ptr<RyScreenCaptureSourceListHRTC> m_sourceList;

    std::mutex m_encoderLock;
    std::map<int, huawei::rtc::HRTCVideoEncoderConfig> m_videoEncoderParams;

    std::atomic<bool> m_subStreamBelow1080{true};
    std::atomic<bool> m_capturing{false};
    std::atomic<int> m_networkType{3};

    RyLiveDeviceChangeHRTC m_deviceChange;
    std::atomic<huawei::rtc::IHRTCEngine *> m_hwEngine{nullptr};
    RyJoinQueue m_joins;
    // Ends the wait for the answer a leave left owed (owedJoinBoundMs).
    RyEngineScheduler m_joinTimer{"hrtc-join"};

    std::mutex m_waterMarkLock;
    bool m_waterMarkOn = false;
    float m_waterMarkX = 0.f;
    float m_waterMarkY = 0.f;
    float m_waterMarkWidth = 0.f;
    int m_lastFrameWidth = 0;
};

} // namespace RYL
