#pragma once

#include "rylivertc/RyLiveEngineBase.h"

#include "trtc/ITRTCCloud.h"

namespace RYL {

// What the TRTC main engine and the TRTC sub-engine share: the room, role
// and remote-stream operations on their cloud, and the translation of the
// cloud's events and frames for the caller. A sub-engine's records are only
// written, never reported; its init and join records carry "sort" = "sub".
//
// Its members are defined in RyLiveEngineTRTCBase.cpp (the shared room,
// role and remote-stream operations) and in RyLiveEngineTRTCBaseEvents.cpp
// (the cloud's events and frames, translated for the caller).
class RyLiveEngineTRTCBase : public RyLiveEngineBase,
                             public trtc::ITRTCCloudCallback,
                             public trtc::ITRTCVideoRenderCallback
{
public:
    void leave() override;
    void setRole(int role) override;
    void setProfile(int profile) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void publish() override;
    void unpublish() override;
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

    // TRTC events of the cloud.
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
    void onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount, uint32_t totalVolume) override;
    void onRenderVideoFrame(const char *userId, trtc::TRTCVideoStreamType streamType,
                            trtc::TRTCVideoFrame *frame) override;

protected:
    // sub: a sub-engine on a sub cloud. threadName: the thread of the
    // engine's delayed work.
    RyLiveEngineTRTCBase(bool sub, const char *threadName);

    bool isSub() const { return m_sub; }
    // The cloud that the engine works on; null when it has none.
    virtual trtc::ITRTCCloud *cloud() const = 0;
    // A room was entered: the engine's own work once the handler heard it.
    virtual void roomEntered() {}
    // An enter went to the cloud; an enter answer came, true when it is the
    // answer of an ended session's enter (it reaches no handler).
    virtual void enterSent() {}
    virtual bool enterAnswerOfEndedSession() { return false; }

    // Checks the join record, keeps it and enters its room on the cloud.
    void enterRoom(const RyLiveJoinContext &context);
    // Notes a remote user's stream state: "state" and "remoteUserId".
    void remoteStateRecord(const char *event, const char *userId, int state);

private:
    const bool m_sub;
};

} // namespace RYL
