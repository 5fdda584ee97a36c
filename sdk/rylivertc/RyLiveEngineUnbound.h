#pragma once

#include "rylivertc/IRyLiveEngine.h"

#include <string>

namespace RYL {

// An engine of a back end whose vendor library is not bound in this
// process: it keeps the caller's records and handler, answers `init` with
// the back end's failure code and does nothing on the media operations.
// The HRTC, Xylink and Agora engines start from it.
class RyLiveEngineUnbound : public IRyLiveEngine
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
    void setRole(int role) override;
    void setProfile(int profile) override { m_profile = profile; }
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
    void enableLocalVideo(bool) override {}
    void enableLocalAudio(bool) override {}
    void muteLocalVideoStream(bool) override {}
    void muteLocalAudioStream(bool) override {}
    void enableAudioVolumeEvaluation(int) override {}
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
    void setupRemoteVideoStreamType(const char *, int) override {}
    void muteRemoteAudioStream(const char *, bool) override {}
    void muteRemoteVideoStream(const char *, bool) override {}
    void muteRemoteAllAudioStream(bool) override {}
    void muteRemoteAllVideoStream(bool) override {}
    void setLocalViewMirror(bool) override {}
    void setVideoEncoderMirror(bool) override {}
    int getAudioCaptureVolume() override { return -1; }
    void setAudioCaptureVolume(int) override {}
    int release() override;

    int previousRole() const { return m_previousRole; }
    int currentRole() const { return m_currentRole; }
    int profile() const { return m_profile; }
    IRyLiveEngineEventHandler *handler() const { return m_handler; }

protected:
    // Initial roles and profile of the back end.
    void setInitialState(int role, int profile);

private:
    const char *m_vendor;
    bool m_appIdRequired;
    int m_acceptedInit;
    IRyLiveEngineEventHandler *m_handler = nullptr;
    RyLiveInitContext m_init;
    RyLiveJoinContext m_join;
    int m_previousRole = 2;
    int m_currentRole = 2;
    int m_profile = 1;
    HWND m_localWindow = nullptr;
};

} // namespace RYL
