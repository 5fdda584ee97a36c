#pragma once

#include "RyLiveEngineBase.h"
#include "RyLiveVideoStreamObserver.h"

#include "rylivertc/IRyLiveEngine.h"

#include "hrtc/IHRTCEngine.h"
#include "rycommon/RyLogParams.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RYL {

class RyHrtcConnectionRelay;

// A further room over the HRTC SDK engine that the holder shares: joined
// through a connection of that engine under the user id "room.user", with
// the main engine's camera and microphone. Its room's frames come from the
// main engine through the holder's room map. Deleting it removes it from
// that map and from its connection's events.
class RyLiveSubEngineHRTCImpl : public RyLiveEngineBase,
                                public huawei::rtc::IHRTCConnectionEventHandler,
                                public RyLiveVideoStreamObserver
{
public:
    RyLiveSubEngineHRTCImpl();
    ~RyLiveSubEngineHRTCImpl() override;

    // The longest wait for a role confirmation; tests shorten it.
    void setConfirmationWaitMs(int ms) { m_waitMs = ms; }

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

    // Connection events.
    void onConnectionError(huawei::rtc::IHRTCConnection *c, int code, const char *message) override;
    void onConnectionWarning(huawei::rtc::IHRTCConnection *c, int code, const char *message) override;
    void onJoinRoomSuccess(huawei::rtc::IHRTCConnection *c) override;
    void onJoinRoomFailure(huawei::rtc::IHRTCConnection *c, int code) override;
    void onRejoinRoomSuccess(huawei::rtc::IHRTCConnection *c) override;
    void onLeaveRoom(huawei::rtc::IHRTCConnection *c) override;
    void onUserRoleChanged(huawei::rtc::IHRTCConnection *c, int oldRole, int newRole) override;
    void onRemoteUserOnline(huawei::rtc::IHRTCConnection *c, const char *userId) override;
    void onRemoteUserOffline(huawei::rtc::IHRTCConnection *c, const char *userId) override;
    void onRemoteAudioStateChanged(huawei::rtc::IHRTCConnection *c, const char *userId, int state) override;
    void onRemoteVideoStateChanged(huawei::rtc::IHRTCConnection *c, const char *userId, int state,
                                   int reason) override;
    void onRemoteAudioVolumeIndication(huawei::rtc::IHRTCConnection *c, const huawei::rtc::HRTCVolumeInfo *infos,
                                       unsigned count, int total) override;
    void onRemoteAuxiliaryStreamAvailable(huawei::rtc::IHRTCConnection *c, const char *userId,
                                          bool available) override;
    void onFirstRemoteVideoDecoded(huawei::rtc::IHRTCConnection *c, const char *userId, int width,
                                   int height) override;

    // Frames of this sub-engine's room, from the main engine.
    void onRenderFrame(const char *userId, RyLiveVideoFrame *frame) override;

private:
    struct ViewState
    {
        bool main = false;
        bool sub = false;
    };

    std::string localUserId() const { return joinRecord().userId; }
    bool hasRender(const std::string &userId);
    std::string vendorId(const std::string &userId) const;
    // The connection while the SDK engine that made it lives, else null.
    huawei::rtc::IHRTCConnection *connection() const;
    void doJoin(const RyLiveJoinContext &context);
    void doStartRemoteView(const std::string &userId);
    void doStartRemoteSubView(const std::string &userId);
    void doStopRemoteView(const std::string &userId);

    std::map<std::string, ViewState> m_remoteViewState; // under m_stateMutex
    mutable std::mutex m_lock; // ids, stream types, connections
    std::map<std::string, int> m_remoteStreamTypes;
    std::map<std::string, std::string> m_userIdMap;
    // The connection of the room joined or being joined, and one per room
    // joined so far; all of them valid only while the SDK engine that made
    // them lives (m_connectionGeneration).
    huawei::rtc::IHRTCConnection *m_connection = nullptr;
    std::map<std::string, huawei::rtc::IHRTCConnection *> m_connections;
    uint64_t m_connectionGeneration = 0;
    std::vector<std::shared_ptr<RyHrtcConnectionRelay>> m_relays;

    std::atomic<int> m_role{2};
    std::atomic<int> m_newRole{2};
    std::atomic<bool> m_localAudioMuted{false};
    std::atomic<bool> m_localVideoMuted{false};

    std::mutex m_roleMutex;
    std::condition_variable m_roleCond;
    uint64_t m_roleConfirmations = 0;
    std::atomic<int> m_waitMs{10000};

    std::mutex m_stateMutex;
    std::vector<RyLiveJoinContext> m_joinQueue;
};

} // namespace RYL
