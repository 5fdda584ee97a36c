#pragma once

#include "rylivertc/RyJoinQueue.h"
#include "rylivertc/RyLiveEngineHRTCBase.h"
#include "rylivertc/RyLiveVideoStreamObserver.h"

#include "rylivertc/IRyLiveEngine.h"

#include "hrtc/IHRTCEngine.h"
#include "rycommon/RyLogParams.h"

#include <atomic>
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
//
// Its members are defined in RyLiveSubEngineHRTCImpl.cpp (set-up, join,
// leave, encoders, preview, publishing, mutes, release) and in
// RyLiveSubEngineHRTCEvents.cpp (its connection's events and its room's
// frames).
class RyLiveSubEngineHRTCImpl : public RyLiveEngineHRTCBase,
                                public huawei::rtc::IHRTCConnectionEventHandler,
                                public RyLiveVideoStreamObserver
{
public:
    RyLiveSubEngineHRTCImpl();
    ~RyLiveSubEngineHRTCImpl() override;

    // How long a join waits for the SDK's answer of a join that a leave
    // ended, or for its left event (RyJoinQueue::kDefaultWaitBoundMs); tests
    // shorten it.
    void setJoinWaitBoundMs(int ms) { m_joins.setWaitBoundMs(ms); }

    int init(const RyLiveInitContext &context) override;
    void registerEventHandle(IRyLiveEngineEventHandler *handler) override;
    void join(const RyLiveJoinContext &context) override;
    void leave() override;
    void setRole(int role) override;
    void setProfile(int profile) override;
    void setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config) override;
    void setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config) override;
    void setupLocalVideoHwnd(HWND window) override;
    int setLocalVideoRenderCallback(int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback) override;
    void startPreview() override;
    void stopPreview() override;
    void publish() override;
    void unpublish() override;
    void enableLocalVideo(bool) override {}
    void enableLocalAudio(bool) override {}
    void muteLocalVideoStream(bool mute) override;
    void muteLocalAudioStream(bool mute) override;
    void enableAudioVolumeEvaluation(int) override {}
    void setLogConfiguration(RyLiveLogConfig) override {}
    IRyScreenCaptureSourceList *getScreenCaptureSources(const SIZE &, const SIZE &) override { return nullptr; }
    void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &, const RECT &, RyScreenCaptureProperty) override {}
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
    void onRemoteVideoStateChanged(huawei::rtc::IHRTCConnection *c, const char *userId, int state, int reason) override;
    void onRemoteAudioVolumeIndication(huawei::rtc::IHRTCConnection *c, const huawei::rtc::HRTCVolumeInfo *infos,
                                       unsigned count, int total) override;
    void onRemoteAuxiliaryStreamAvailable(huawei::rtc::IHRTCConnection *c, const char *userId, bool available) override;
    void onFirstRemoteVideoDecoded(huawei::rtc::IHRTCConnection *c, const char *userId, int width, int height) override;

    // Frames of this sub-engine's room, from the main engine.
    void onRenderFrame(const char *userId, RyLiveVideoFrame *frame) override;

protected:
    RyHrtcRoom room() const override { return RyHrtcRoom(connection()); }

private:
    // The connection while the SDK engine that made it lives, else null.
    huawei::rtc::IHRTCConnection *connection() const;
    RyJoinQueue::Refusal doJoin(const RyLiveJoinContext &context);
    RyJoinQueue::Start startJoin();
    // After a leave that left a join's answer owed: the next join starts
    // when the answer has not come within the bound.
    void boundOwedAnswer();

    mutable std::mutex m_lock; // connections
    // The connection of the room joined or being joined, and one per room
    // joined so far; all of them valid only while the SDK engine that made
    // them lives (m_connectionGeneration).
    huawei::rtc::IHRTCConnection *m_connection = nullptr;
    std::map<std::string, huawei::rtc::IHRTCConnection *> m_connections;
    uint64_t m_connectionGeneration = 0;
    std::vector<std::shared_ptr<RyHrtcConnectionRelay>> m_relays;

    // Each room's connection answers its own enters.
    RyJoinQueue m_joins{true};
    // Ends the wait for the answer a leave left owed.
    RyEngineScheduler m_joinTimer{"hrtc-subjoin"};
};

} // namespace RYL
