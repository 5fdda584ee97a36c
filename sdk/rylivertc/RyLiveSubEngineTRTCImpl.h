#pragma once

#include "RyCallbackGuard.h"
#include "RyEngineScheduler.h"
#include "RyTrtcPlayWatchTable.h"
#include "RyWatchTimer.h"

#include "rylivertc/IRyLiveEngine.h"

#include "rycommon/RyLogParams.h"
#include "trtc/ITRTCCloud.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RYL {

// A second TRTC room beside the main engine's, on a sub cloud of the shared
// TRTC instance: remote views, publishing and the room's events, without
// local capture of its own. Deleting it ends its pending checks and stops
// the sub cloud's events and frames from reaching it.
class RyLiveSubEngineTRTCImpl : public IRyLiveEngine,
                                public trtc::ITRTCCloudCallback,
                                public trtc::ITRTCVideoRenderCallback
{
public:
    RyLiveSubEngineTRTCImpl();
    ~RyLiveSubEngineTRTCImpl() override;

    // Waits of the publish and play checks; tests shorten them.
    void setCheckDelayMs(int delayMs) { m_checkDelayMs = delayMs; }

    int init(const RyLiveInitContext &context) override;
    void registerEventHandle(IRyLiveEngineEventHandler *handler) override;
    void join(const RyLiveJoinContext &context) override;
    void leave() override;
    void setRole(int role) override;
    void setProfile(int profile) override;
    void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config) override;
    void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config) override;
    void setupLocalVideoHwnd(HWND window) override;
    void setupRemoteVideoView(const char *userId, HWND window) override;
    void setupRemoteSubStreamView(const char *userId, HWND window) override;
    int setLocalVideoRenderCallback(int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback) override;
    int setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                     IRyLiveVideoRenderCallback *callback) override;
    void startPreview() override;
    void stopPreview() override;
    void startRemoteView(const char *userId) override;
    void stopRemoteView(const char *userId) override;
    void startRemoteSubStreamView(const char *userId) override;
    void stopRemoteSubStreamView(const char *userId) override;
    void publish() override;
    void unpublish() override;
    void enableLocalVideo(bool) override {}
    void enableLocalAudio(bool) override {}
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    void setLogConfiguration(RyLiveLogConfig) override {}
    IRyScreenCaptureSourceList *getScreenCaptureSources(const SIZE &, const SIZE &) override { return nullptr; }
    void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &, const RECT &, RyScreenCaptureProperty) override
    {
    }
    void startScreenCapture(HWND) override {}
    void pauseScreenCapture() override {}
    void resumeScreenCapture() override {}
    void stopScreenCapture() override {}
    void setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &) override {}
    void setSubVideoMixVolume(int) override {}
    void startSystemAudioLoopback(const char *) override {}
    void stopSystemAudioLoopback() override {}
    void setSystemAudioLoopbackVolume(int) override {}
    void setWaterMark(const RyLiveWaterMark &) override {}
    void enableSmallVideoStream(bool, const RyLiveVideoEncoderConfig &) override {}
    void setupRemoteVideoStreamType(const char *userId, int streamType) override;
    void muteRemoteAudioStream(const char *userId, bool mute) override;
    void muteRemoteVideoStream(const char *userId, bool mute) override;
    void muteRemoteAllAudioStream(bool mute) override;
    void muteRemoteAllVideoStream(bool mute) override;
    void setLocalViewMirror(bool) override {}
    void setVideoEncoderMirror(bool) override {}
    int getAudioCaptureVolume() override { return -1; }
    void setAudioCaptureVolume(int) override {}
    int setAudioFrameCallback(IRyLiveAudioFrameCallback *) override { return -1; }
    int release() override;

    // TRTC events of the sub cloud.
    void onError(int errCode, const char *errMsg, void *extraInfo) override;
    void onWarning(int warningCode, const char *warningMsg, void *extraInfo) override;
    void onEnterRoom(int result) override;
    void onExitRoom(int reason) override;
    void onSwitchRole(int errCode, const char *errMsg) override;
    void onRemoteUserEnterRoom(const char *userId) override;
    void onRemoteUserLeaveRoom(const char *userId, int reason) override;
    void onUserVideoAvailable(const char *userId, bool available) override;
    void onUserAudioAvailable(const char *userId, bool available) override;
    void onFirstVideoFrame(const char *userId, const trtc::TRTCVideoStreamType streamType, const int width,
                           const int height) override;
    void onFirstAudioFrame(const char *userId) override;
    void onSendFirstLocalVideoFrame(const trtc::TRTCVideoStreamType streamType) override;
    void onSendFirstLocalAudioFrame() override;
    void onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount,
                           uint32_t totalVolume) override;
    void onRenderVideoFrame(const char *userId, trtc::TRTCVideoStreamType streamType,
                            trtc::TRTCVideoFrame *frame) override;

private:
    RyLogParams record(const char *event) const;
    // The sub cloud, or null after logging the operation with "subCloud" "null".
    trtc::ITRTCCloud *cloudFor(const char *event, const char *errMsg = nullptr) const;
    IRyLiveEngineEventHandler *handler() const { return m_handler.load(); }
    void checkPublishTimeout();
    void checkPlayTimeout(const std::string &user, uint64_t watchId);

    std::atomic<trtc::ITRTCCloud *> m_subCloud{nullptr};
    std::atomic<IRyLiveEngineEventHandler *> m_handler{nullptr};
    mutable std::mutex m_recordLock; // the records and the view maps
    RyLiveInitContext m_init;
    RyLiveJoinContext m_join;
    std::map<std::string, HWND> m_remoteViews;
    std::map<std::string, HWND> m_subStreamViews;
    std::atomic<int> m_previousRole{2};
    std::atomic<int> m_currentRole{2};
    std::atomic<int> m_profile{1};
    std::atomic<int> m_remoteStreamType{0};
    RyCallbackGuard m_renderGuard;
    std::map<std::string, IRyLiveVideoRenderCallback *> m_renders;
    RyWatchTimer m_publishWatch;
    std::atomic<bool> m_publishSuccess{false};
    RyTrtcPlayWatchTable m_playWatches;
    std::atomic<int> m_checkDelayMs{10000};
    // Last: destroyed first, so that no delayed check outlives the fields.
    std::unique_ptr<RyEngineScheduler> m_scheduler;
};

} // namespace RYL
