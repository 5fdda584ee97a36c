#pragma once

#include "RyLiveEngineBase.h"

namespace RYL {

// An engine of a back end whose vendor library is not bound in this
// process: it keeps the caller's records and handler, answers `init` with
// the back end's failure code and does nothing on the media operations.
// The HRTC, Xylink and Agora engines start from it.
class RyLiveEngineUnbound : public RyLiveEngineBase
{
public:
    // vendor: the back end's word for "type" in log records. appIdRequired:
    // an empty application id gives -10102. acceptedInit: the answer of
    // `init` with a usable application id.
    RyLiveEngineUnbound(const char *vendor, bool appIdRequired, int acceptedInit);

    int init(const RyLiveInitContext &context) override;
    void registerEventHandle(IRyLiveEngineEventHandler *handler) override;
    void join(const RyLiveJoinContext &context) override;
    void leave() override {}
    void setRole(int role) override { changeRole(role); }
    void setProfile(int profile) override { setProfileValue(profile); }
    void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &) override {}
    void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &) override {}
    void setupLocalVideoHwnd(HWND window) override { m_localWindow = window; }
    void setupRemoteVideoView(const char *, HWND) override {}
    void setupRemoteSubStreamView(const char *, HWND) override {}
    int setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *) override { return 0; }
    int setRemoteVideoRenderCallback(const char *, int, int, IRyLiveVideoRenderCallback *) override { return 0; }
    void startPreview() override {}
    void stopPreview() override {}
    void startRemoteView(const char *) override {}
    void stopRemoteView(const char *) override {}
    void startRemoteSubStreamView(const char *) override {}
    void stopRemoteSubStreamView(const char *) override {}
    void publish() override {}
    void unpublish() override {}
    void muteLocalVideoStream(bool) override {}
    void muteLocalAudioStream(bool) override {}
    void enableAudioVolumeEvaluation(int) override {}
    void setupRemoteVideoStreamType(const char *, int) override {}
    void muteRemoteAudioStream(const char *, bool) override {}
    void muteRemoteVideoStream(const char *, bool) override {}
    void muteRemoteAllAudioStream(bool) override {}
    void muteRemoteAllVideoStream(bool) override {}
    int release() override;

private:
    bool m_appIdRequired;
    int m_acceptedInit;
    HWND m_localWindow = nullptr;
};

} // namespace RYL
