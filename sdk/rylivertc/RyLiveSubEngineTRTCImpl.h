#pragma once

#include "rylivertc/RyLiveEngineTRTCBase.h"

#include "trtc/ITRTCCloud.h"

#include <atomic>

namespace RYL {

// A second TRTC room beside the main engine's, on a sub cloud of the shared
// TRTC instance: remote views, publishing and the room's events, without
// local capture of its own. Deleting it ends its pending checks and stops
// the sub cloud's events and frames from reaching it.
class RyLiveSubEngineTRTCImpl : public RyLiveEngineTRTCBase
{
public:
    RyLiveSubEngineTRTCImpl();
    ~RyLiveSubEngineTRTCImpl() override;

    // Waits of the publish and play checks; tests shorten them.
    void setCheckDelayMs(int delayMs) { watches().setCheckDelays(delayMs, delayMs); }

    int init(const RyLiveInitContext &context) override;
    void registerEventHandle(IRyLiveEngineEventHandler *handler) override;
    void join(const RyLiveJoinContext &context) override;
    void setRole(int role) override;
    void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config) override;
    void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config) override;
    void setupLocalVideoHwnd(HWND window) override;
    void setupRemoteVideoView(const char *userId, HWND window) override;
    int setLocalVideoRenderCallback(int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback) override;
    int setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                     IRyLiveVideoRenderCallback *callback) override;
    void startPreview() override;
    void stopPreview() override;
    void startRemoteView(const char *userId) override;
    void stopRemoteView(const char *userId) override;
    void startRemoteSubStreamView(const char *userId) override;
    void stopRemoteSubStreamView(const char *userId) override;
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    int release() override;

private:
    trtc::ITRTCCloud *cloud() const override { return m_subCloud.load(); }
    // The sub cloud, or null after logging the operation with "subCloud" "null".
    trtc::ITRTCCloud *requireCloud(const char *event, const char *errMsg = nullptr) const;

    std::atomic<trtc::ITRTCCloud *> m_subCloud{nullptr};
};

} // namespace RYL
