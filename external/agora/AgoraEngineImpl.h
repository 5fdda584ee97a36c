#pragma once

#include "agora/AgoraViewPainter.h"

#include "agora/AgoraEngine.h"

#include "rtcsim/RtcSimEndpoint.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace agorasim {

// The engine object over two endpoints of the simulated world: the camera
// user of the first channel joined, and the share user of a second channel
// joined while in the first, whose video is the captured window. Remote
// users' frames are drawn into the windows bound to them, the camera's into
// the local window while it runs. Every call is written into the world's
// journal as "<engine> <call> key=value ...".
class AgoraEngineImpl : public agora::rtc::IRtcEngine
{
public:
    AgoraEngineImpl();

    int initialize(const agora::rtc::EngineContext &context) override;
    void release(bool sync) override;

    int setChannelProfile(int profile) override;
    int setClientRole(int role) override;
    int joinChannel(const char *token, const char *channelId, const char *info, agora::rtc::UserId uid) override;
    int leaveChannel() override;

    int setVideoEncoderConfiguration(const agora::rtc::VideoEncoderConfiguration &config) override;
    int setAudioProfile(int profile, int scenario) override;
    int setupLocalView(const agora::rtc::VideoCanvas &canvas) override;
    int setupRemoteView(const agora::rtc::VideoCanvas &canvas) override;
    int startPreview() override;
    int stopPreview() override;
    int enableLocalVideo(bool enabled) override;
    int enableLocalAudio(bool enabled) override;
    int muteLocalVideoStream(bool mute) override;
    int muteLocalAudioStream(bool mute) override;
    int muteRemoteAudioStream(agora::rtc::UserId uid, bool mute) override;
    int muteRemoteVideoStream(agora::rtc::UserId uid, bool mute) override;
    int muteAllRemoteAudioStreams(bool mute) override;
    int muteAllRemoteVideoStreams(bool mute) override;
    int setDualStreamMode(bool enabled) override;
    int setRemoteVideoStreamType(agora::rtc::UserId uid, int streamType) override;
    int setVolumeIndication(int intervalMs, int smooth, bool reportVad) override;
    int setLogFile(const char *path) override;
    int setLogOption(int value) override;
    int setLocalMirrorMode(int mode) override;
    int setLoopbackRecording(bool enabled, const char *deviceName) override;
    int startWindowCapture(HWND window, const agora::rtc::Region *region,
                           const agora::rtc::CaptureSettings *settings) override;
    int stopCapture() override;
    int setWatermark(const agora::rtc::WatermarkImage *image) override;

private:
    ~AgoraEngineImpl() override;

    void onEvent(const rtcsim::Event &event);
    void onVideo(const std::string &user, rtcsim::VideoFrame &frame);
    void journal(const std::string &line) const;
    agora::rtc::IRtcEngineEventHandler *handler();
    // Both with m_lock held: camera and microphone follow the preview, the
    // channel and the role; a user's frames are received while a window is
    // bound to it and its video is not muted.
    void updateMedia();
    void updateSubscription(agora::rtc::UserId uid);

    mutable std::mutex m_lock;
    agora::rtc::IRtcEngineEventHandler *m_handler = nullptr;
    std::string m_appId;
    bool m_initialized = false;
    int m_profile = 0;
    int m_role = 2;
    int m_previousRole = 2;
    bool m_inChannel = false;
    std::string m_channel;
    agora::rtc::UserId m_uid = 0;
    bool m_shareInChannel = false;
    std::string m_shareChannel;
    agora::rtc::UserId m_shareUid = 0;
    bool m_preview = false;
    bool m_videoEnabled = true;
    bool m_audioEnabled = true;
    bool m_cameraOn = false;
    bool m_micOn = false;
    bool m_capturing = false;
    int m_volumeIntervalMs = 0;
    HWND m_localView = nullptr;
    std::map<agora::rtc::UserId, HWND> m_remoteViews;
    std::map<agora::rtc::UserId, int> m_streamTypes;
    std::map<agora::rtc::UserId, int> m_subscribed; // uid -> stream type received
    std::set<agora::rtc::UserId> m_videoMuted;
    bool m_allVideoMuted = false;

    const int m_serial;
    // The painter is used on the camera endpoint's media thread only.
    AgoraViewPainter m_painter;
    // Last: destroyed first, so that no sink runs on the fields above.
    rtcsim::Endpoint m_camera;
    rtcsim::Endpoint m_share;
};

} // namespace agorasim
