#pragma once

#include "rylivertc/RyLiveEngineTRTCBase.h"
#include "rylivertc/RyOwedEnterAnswers.h"

#include "rylivertc/private/RyScreenCaptureSourceList.h"

#include "trtc/ITRTCCloud.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace RYL {

// The live engine over the TRTC SDK's shared cloud: room, roles, media,
// screen sharing, and the TRTC events, frames and audio handed to the
// caller. Delayed work (publish and play checks, the mute-bypass requests)
// runs on the engine's own scheduler; destroying the engine drops it.
//
// Its members are defined in RyLiveEngineTRTCImpl.cpp (set-up, join and
// release) and in
// RyLiveEngineTRTCMedia.cpp (encoders, previews, local media, the local
// render and audio callbacks),
// RyLiveEngineTRTCScreen.cpp (screen sharing, system sound, the watermark)
// and RyLiveEngineTRTCEvents.cpp (the main room's events, the mute-bypass
// requests and the captured audio).
class RyLiveEngineTRTCImpl : public RyLiveEngineTRTCBase, public trtc::ITRTCAudioFrameCallback
{
public:
    // Waits of the engine; tests shorten them.
    struct Delays
    {
        int publishCheckMs = 10000;
        int playCheckMs = 10000;
        int muteBypassIntervalMs = 300;
        int audioDrainMs = 500;
        // How long a new session's joins wait for the answers an ended
        // session's enters are still owed.
        int endedAnswersMs = RyOwedEnterAnswers::kDefaultBoundMs;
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
    void setAudioCaptureVolume(int volume) override;
    int getAudioCaptureVolume() override;
    int setAudioFrameCallback(IRyLiveAudioFrameCallback *callback) override;
    void setupRemoteVideoView(const char *userId, HWND window) override;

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

    // TRTC events of the main room only.
    void onUserSubStreamAvailable(const char *userId, bool available) override;
    void onNetworkQuality(trtc::TRTCQualityInfo localQuality, trtc::TRTCQualityInfo *remoteQuality,
                          uint32_t remoteQualityCount) override;
    void onConnectionLost() override;
    void onTryToReconnect() override;
    void onConnectionRecovery() override;
    void onScreenCaptureStarted() override;
    void onCapturedAudioFrame(trtc::TRTCAudioFrame *frame) override;

private:
    trtc::ITRTCCloud *cloud() const override;
    void roomEntered() override;
    void enterSent() override;
    bool enterAnswerOfEndedSession() override;
    // Sends the joins held back while an ended session's answers were
    // awaited, once none is (or its bound passed).
    void sendHeldJoins();
    void startMuteBypassSender(int count);
    void sendMuteBypassRequests(int count, int mainMute, int auxMute);
    void connectionChanged(int logState, int state);

    std::unique_ptr<RyScreenCaptureSourceList> m_sources;
    trtc::ITRTCScreenCaptureSourceList *m_trtcSources = nullptr;
    std::atomic<int> m_connectionState{0};
    HWND m_localWindow = nullptr;
    std::atomic<bool> m_localCustomRendering{false};
    trtc::TRTCVideoEncParam m_shareParams;
    std::atomic<int> m_networkClass{3};
    mutable std::mutex m_delayLock;
    Delays m_delays;
    // The shared cloud outlives the engine's sessions: the enter answers it
    // still owes at a release are the ended session's.
    RyOwedEnterAnswers m_enterAnswers;
    // The joins asked while those answers are awaited, in the order asked;
    // the lock also keeps the enters in that order.
    std::mutex m_joinLock;
    std::deque<RyLiveJoinContext> m_heldJoins;
};

} // namespace RYL
