#pragma once

#include "RyCallbackGuard.h"
#include "RyEngineScheduler.h"
#include "RyTrtcPlayWatchTable.h"
#include "RyWatchTimer.h"

#include "rylivertc/IRyLiveEngine.h"
#include "rylivertc/RyScreenCaptureSourceList.h"

#include "rycommon/RyLogParams.h"
#include "trtc/ITRTCCloud.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RYL {

// The live engine over the TRTC SDK's shared cloud: room, roles, media,
// screen sharing, and the TRTC events, frames and audio handed to the
// caller. Delayed work (publish and play checks, the mute-bypass requests)
// runs on the engine's own scheduler; destroying the engine drops it.
class RyLiveEngineTRTCImpl : public IRyLiveEngine,
                             public trtc::ITRTCCloudCallback,
                             public trtc::ITRTCVideoRenderCallback,
                             public trtc::ITRTCAudioFrameCallback
{
public:
    // Waits of the engine; tests shorten them.
    struct Delays
    {
        int publishCheckMs = 10000;
        int playCheckMs = 10000;
        int muteBypassIntervalMs = 300;
        int audioDrainMs = 500;
    };

    RyLiveEngineTRTCImpl();
    ~RyLiveEngineTRTCImpl() override;

    void setDelays(const Delays &delays);
    Delays delays() const;

    // Set-up, join and roles.
    int init(const RyLiveInitContext &context) override;
    void registerEventHandle(IRyLiveEngineEventHandler *handler) override;
    void setLogConfiguration(RyLiveLogConfig config) override;
    void join(const RyLiveJoinContext &context) override;
    void leave() override;
    void setRole(int role) override;
    void setProfile(int profile) override;
    int release() override;

    // Media.
    void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config) override;
    void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config) override;
    void enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config) override;
    void setVideoEncoderMirror(bool mirror) override;
    void setLocalViewMirror(bool mirror) override;
    void setupLocalVideoHwnd(HWND window) override;
    void startPreview() override;
    void stopPreview() override;
    int setLocalVideoRenderCallback(int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback) override;
    void enableLocalVideo(bool enable) override;
    void enableLocalAudio(bool enable) override;
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void setAudioCaptureVolume(int volume) override;
    int getAudioCaptureVolume() override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    int setAudioFrameCallback(IRyLiveAudioFrameCallback *callback) override;
    void publish() override;
    void unpublish() override;
    void setupRemoteVideoView(const char *userId, HWND window) override;
    void startRemoteView(const char *userId) override;
    void stopRemoteView(const char *userId) override;
    void setupRemoteSubStreamView(const char *userId, HWND window) override;
    void startRemoteSubStreamView(const char *userId) override;
    void stopRemoteSubStreamView(const char *userId) override;
    int setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                     IRyLiveVideoRenderCallback *callback) override;
    void setupRemoteVideoStreamType(const char *userId, int streamType) override;
    void muteRemoteAudioStream(const char *userId, bool mute) override;
    void muteRemoteVideoStream(const char *userId, bool mute) override;
    void muteRemoteAllAudioStream(bool mute) override;
    void muteRemoteAllVideoStream(bool mute) override;

    // Screen sharing, system sound and watermark.
    IRyScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize) override;
    void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &captureRect,
                                   RyScreenCaptureProperty property) override;
    void startScreenCapture(HWND window) override;
    void pauseScreenCapture() override;
    void resumeScreenCapture() override;
    void stopScreenCapture() override;
    void setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config) override;
    void setSubVideoMixVolume(int volume) override;
    void startSystemAudioLoopback(const char *path) override;
    void stopSystemAudioLoopback() override;
    void setSystemAudioLoopbackVolume(int volume) override;
    void setWaterMark(const RyLiveWaterMark &mark) override;

    // TRTC events.
    void onError(int errCode, const char *errMsg, void *extraInfo) override;
    void onWarning(int warningCode, const char *warningMsg, void *extraInfo) override;
    void onEnterRoom(int result) override;
    void onExitRoom(int reason) override;
    void onSwitchRole(int errCode, const char *errMsg) override;
    void onRemoteUserEnterRoom(const char *userId) override;
    void onRemoteUserLeaveRoom(const char *userId, int reason) override;
    void onUserVideoAvailable(const char *userId, bool available) override;
    void onUserSubStreamAvailable(const char *userId, bool available) override;
    void onUserAudioAvailable(const char *userId, bool available) override;
    void onFirstVideoFrame(const char *userId, const trtc::TRTCVideoStreamType streamType, const int width,
                           const int height) override;
    void onFirstAudioFrame(const char *userId) override;
    void onSendFirstLocalVideoFrame(const trtc::TRTCVideoStreamType streamType) override;
    void onSendFirstLocalAudioFrame() override;
    void onNetworkQuality(trtc::TRTCQualityInfo localQuality, trtc::TRTCQualityInfo *remoteQuality,
                          uint32_t remoteQualityCount) override;
    void onConnectionLost() override;
    void onTryToReconnect() override;
    void onConnectionRecovery() override;
    void onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount,
                           uint32_t totalVolume) override;
    void onScreenCaptureStarted() override;
    void onRenderVideoFrame(const char *userId, trtc::TRTCVideoStreamType streamType,
                            trtc::TRTCVideoFrame *frame) override;
    void onCapturedAudioFrame(trtc::TRTCAudioFrame *frame) override;

private:
    RyLogParams record(const char *event) const;
    std::string channelId() const;
    IRyLiveEngineEventHandler *handler() const { return m_handler.load(); }
    void runAfterDelay(std::string argument, int delayMs, std::function<void(std::string)> function);
    void startMuteBypassSender(int count);
    void sendMuteBypassRequests(int count, int mainMute, int auxMute);
    void checkPublishTimeout();
    void checkPlayTimeout(const std::string &user, uint64_t watchId);
    void connectionChanged(int logState, int state);
    void remoteStateRecord(const char *event, const char *userId, int state);
    int setRenderCallback(const std::string &user, IRyLiveVideoRenderCallback *callback);

    std::atomic<IRyLiveEngineEventHandler *> m_handler{nullptr};
    RyCallbackGuard m_renderGuard;
    std::map<std::string, IRyLiveVideoRenderCallback *> m_renders; // "" = local preview
    std::unique_ptr<RyScreenCaptureSourceList> m_sources;
    trtc::ITRTCScreenCaptureSourceList *m_trtcSources = nullptr;
    mutable std::mutex m_recordLock;
    RyLiveInitContext m_init;
    RyLiveJoinContext m_join;
    std::atomic<int> m_previousRole{2};
    std::atomic<int> m_currentRole{2};
    std::atomic<int> m_profile{1};
    std::atomic<int> m_connectionState{0};
    HWND m_localWindow = nullptr;
    std::map<std::string, HWND> m_remoteViews;
    std::map<std::string, HWND> m_subStreamViews;
    std::atomic<bool> m_localCustomRendering{false};
    trtc::TRTCVideoEncParam m_shareParams;
    std::atomic<int> m_networkClass{3};
    std::atomic<IRyLiveAudioFrameCallback *> m_audio{nullptr};
    std::atomic<int> m_remoteStreamType{0};
    RyWatchTimer m_publishWatch;
    std::atomic<bool> m_publishSuccess{false};
    RyTrtcPlayWatchTable m_playWatches;
    mutable std::mutex m_delayLock;
    Delays m_delays;
    // Last: destroyed first, so that no delayed task outlives the fields.
    std::unique_ptr<RyEngineScheduler> m_scheduler;
};

} // namespace RYL
