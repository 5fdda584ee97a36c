#pragma once

#include "rylivertc/RyLiveEngineBase.h"

#include "agora/AgoraEngine.h"

#include <string>

namespace RYL {

// A second room connection of the Agora back end, made per call and ended
// by release and delete. Apart from its records and failure reports it
// reaches the engine object only through the shared context: remote stream
// types, the frame observer (under its key) and the mute-all operations.
// `init` succeeds without an engine object; with one, join, leave and role
// changes report failures, and publishing always does.
class RyLiveSubEngineAgoraImpl : public RyLiveEngineBase, public agora::rtc::IRtcEngineEventHandler
{
public:
    RyLiveSubEngineAgoraImpl();
    ~RyLiveSubEngineAgoraImpl() override;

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
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    void setLogConfiguration(RyLiveLogConfig config) override;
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
    int release() override;

    // Notices of an engine object.
    void onWarning(int code, const char *message) override;
    void onError(int code, const char *message) override;
    void onChannelJoined(const char *channel, agora::rtc::UserId uid, int elapsedMs) override;
    void onChannelLeft(int seconds) override;
    void onRoleChanged(int oldRole, int newRole) override;
    void onUserJoined(agora::rtc::UserId uid, int elapsedMs) override;
    void onUserOffline(agora::rtc::UserId uid, int reason) override;
    void onSpeakerVolumes(const agora::rtc::SpeakerVolume *speakers, unsigned int count, int totalVolume) override;
    void onRemoteDecodingStarted(agora::rtc::UserId uid, int width, int height, int elapsedMs) override;
    void onLocalFirstFrame(int width, int height, int elapsedMs) override;
    void onRemoteVideoStateChanged(agora::rtc::UserId uid, int state, int reason, int elapsedMs) override;

    // What is kept, for those who check it.
    int observerKey() const { return m_observerKey; }

private:
    // "MOD", "EV"; a full record is the engine's record().
    static RyLogParams shortRecord(const char *event);
    void reportError(int code, const std::string &message);
    std::string shareUserId() const;

    HWND m_localWindow = nullptr;
    int m_observerKey = -1;
};

} // namespace RYL
