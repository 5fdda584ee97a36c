#pragma once

#include "rylivertc/RyAgoraCaptureChannelImpl.h"
#include "rylivertc/RyLiveEngineBase.h"

#include "agora/AgoraEngine.h"
#include <string>

namespace RYL {

// The live engine of kind 2 over the Agora engine object of the context.
// Each operation logs what it is asked, maps it onto the engine object and
// reports failures to the caller's handler; as the engine object's event
// handler it turns its notices into the caller's events. Without an engine
// object, `init` fails with -10100 and the other operations report their
// failures with the result -100000000.
//
// Its members are defined in RyLiveEngineAgoraImpl.cpp (set-up, join,
// release, roles, encoders, views and media) and in
// RyLiveEngineAgoraEvents.cpp (the engine object's notices, screen sharing
// and the operations that only log or pass a value on).
class RyLiveEngineAgoraImpl : public RyLiveEngineBase, public agora::rtc::IRtcEngineEventHandler
{
public:
    RyLiveEngineAgoraImpl();
    ~RyLiveEngineAgoraImpl() override;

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
    void enableLocalVideo(bool enable) override;
    void enableLocalAudio(bool enable) override;
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    void setLogConfiguration(RyLiveLogConfig config) override;
    IRyScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize) override;
    void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &captureRect,
                                   RyScreenCaptureProperty property) override;
    void startScreenCapture(HWND window) override;
    void pauseScreenCapture() override;
    void resumeScreenCapture() override;
    void stopScreenCapture() override;
    void setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config) override;
    void startSystemAudioLoopback(const char *path) override;
    void stopSystemAudioLoopback() override;
    void setSystemAudioLoopbackVolume(int volume) override;
    void setWaterMark(const RyLiveWaterMark &mark) override;
    void enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config) override;
    void setupRemoteVideoStreamType(const char *userId, int streamType) override;
    void muteRemoteAudioStream(const char *userId, bool mute) override;
    void muteRemoteVideoStream(const char *userId, bool mute) override;
    void muteRemoteAllAudioStream(bool mute) override;
    void muteRemoteAllVideoStream(bool mute) override;
    void setLocalViewMirror(bool mirror) override;
    void setVideoEncoderMirror(bool mirror) override;
    int release() override;

    // Notices of the engine object.
    void onWarning(int code, const char *message) override;
    void onError(int code, const char *message) override;
    void onChannelJoined(const char *channel, agora::rtc::UserId uid, int elapsedMs) override;
    void onChannelLeft(int seconds) override;
    void onRoleChanged(int oldRole, int newRole) override;
    void onUserJoined(agora::rtc::UserId uid, int elapsedMs) override;
    void onUserOffline(agora::rtc::UserId uid, int reason) override;
    void onNetworkQuality(agora::rtc::UserId uid, int sendQuality, int receiveQuality) override;
    void onSpeakerVolumes(const agora::rtc::SpeakerVolume *speakers, unsigned int count, int totalVolume) override;
    void onRemoteDecodingStarted(agora::rtc::UserId uid, int width, int height, int elapsedMs) override;
    void onLocalVideoStateChanged(int state, int reason) override;
    void onRemoteVideoStateChanged(agora::rtc::UserId uid, int state, int reason, int elapsedMs) override;

    // What is kept, for those who check it.
    bool previewOn() const { return m_previewOn; }
    // Null when no window is kept for the user (or screen-share) id.
    HWND remoteWindow(const std::string &userId) const;
    const RyAgoraCaptureChannelImpl &captureChannel() const { return m_captureChannel; }

    // The frame rate handed to the engine object for a wanted one.
    static int frameRate(int wanted);

private:
    void reportError(int code, const std::string &message);
    // reportError(code, text + result) for a result below 0.
    void failBelowZero(int result, int code, const char *text);
    std::string ownUserId() const;
    std::string shareUserId() const;
    // Binds or unbinds a window of `userId` in the engine object.
    int setupRemote(const std::string &userId, HWND window);
    void loopbackRecording(const char *event, bool on);
    void muteRemote(const char *event, const char *userId, bool video, bool mute);
    void startRemote(const std::string &userId, const char *failureText, bool reportMissingWindow, RyLogParams &record);

    HWND m_localWindow = nullptr;
    std::atomic<bool> m_previewOn{false};
    RyAgoraCaptureChannelImpl m_captureChannel;
};

} // namespace RYL
