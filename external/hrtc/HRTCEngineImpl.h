/*
 * Puts several vendor interfaces on one object, so that a program holding an engine, a device
 * manager or the frame manager works on the same state. The remote users' calls arrive through the
 * HRTCRemoteCalls base, which fetches m_link by way of link() and forwards to it. The handler, the
 * local window and the volume flag are atomics and can be read without m_lock, which covers the
 * connections, the screen sources and the share settings.
 */
#pragma once

#include "hrtc/HRTCDevices.h"
#include "hrtc/HRTCRemoteCalls.h"
#include "hrtc/HRTCRoomLink.h"

#include "hrtc/IHRTCEngine.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hrtcsim {

// A forward declaration is enough for the vector of unique_ptr below, as long as the constructor
// and destructor are defined where the full type is known.
class HRTCConnectionImpl;

// The one engine of the process over the simulated world: its own room,
// connections to further rooms, devices, frame observers and screen
// sharing. Events reach the handler on the endpoints' event threads,
// frames on their media threads; release() ends all of them first.
class HRTCEngineImpl final : public HRTCRemoteCalls<huawei::rtc::IHRTCEngine>,
                             public huawei::rtc::IHRTCMediaFrameManager,
                             public huawei::rtc::IHRTCScreenSourceEnumerator
{
public:
    HRTCEngineImpl();
    ~HRTCEngineImpl();

    int setLogConfig(int enable, const huawei::rtc::HRTCLogInfo &info) override;
    int initialize(const char *server, const char *appId, huawei::rtc::IHRTCEngineEventHandler *handler) override;
    void release() override;
    // Both device getters hand out the same m_devices, seen through two interfaces. It is a member
    // of the engine, so callers must neither delete it nor use it after the engine is gone.
    huawei::rtc::IHRTCAudioDeviceManager *getAudioDeviceManager() override { return &m_devices; }
    huawei::rtc::IHRTCVideoDeviceManager *getVideoDeviceManager() override { return &m_devices; }
    huawei::rtc::IHRTCMediaFrameManager *getMediaFrameManager() override { return this; }
    huawei::rtc::IHRTCConnection *createConnection(const char *roomId,
                                                   huawei::rtc::IHRTCConnectionEventHandler *handler) override;
    int enableSelfRenderA(int local, int remote) override;
    int enableSelfRenderB(int local, int remote) override;

    int prepareJoinA() override;
    int prepareJoinB() override;
    int setJoinOption(int option) override;
    int joinRoom(const huawei::rtc::HRTCJoinParam &param, const char *roomId, int option) override;
    int leaveRoom() override;
    int setUserRole(int role) override;

    int enableLocalVideo(bool enable) override;
    int enableLocalAudio(int level) override;
    int startLocalView(uintptr_t window, int option) override;
    int previewStep() override;
    int muteLocalVideo(bool mute) override;
    int muteLocalAudio(bool mute) override;
    int setVideoEncoderConfigs(int mode, const huawei::rtc::HRTCVideoEncoderConfig *configs, int count) override;
    int setLocalViewMirror(int type) override;
    int setEncoderMirror(int type) override;
    int enableAudioVolumeIndication(int intervalMs) override;
    int setVolumeIndicationOption(int option) override;
    int enableSystemAudioLoopback(bool enable) override;

    // Declared here because HRTCRemoteCalls answers muteAllRemoteVideo but has no override for the
    // audio call.
    int muteAllRemoteAudio(bool mute) override;

    huawei::rtc::IHRTCScreenSourceEnumerator *getScreenSourceEnumerator(int kind) override;
    int setScreenShareFlag(bool flag) override;
    int selectScreenShareTarget(const huawei::rtc::HRTCScreenSource &source,
                                const huawei::rtc::HRTCScreenShareParam &param) override;
    int setScreenShareEncoderConfig(const huawei::rtc::HRTCScreenShareEncoderConfig &config) override;
    int startScreenShare() override;
    int stopScreenShare() override;

    int registerAudioFrameObserver(huawei::rtc::IHRTCAudioFrameObserver *observer) override;
    int registerVideoFrameObserver(huawei::rtc::IHRTCVideoFrameObserver *observer) override;

    int getCount() override;
    int getSource(int index, huawei::rtc::HRTCScreenSource *source) override;

    // The engine's handler, for the frames of connections; null before
    // initialize.
    huawei::rtc::IHRTCEngineEventHandler *handler() const { return m_handler.load(); }
    // The reference leads into the engine itself: it shows later changes of m_appId and must not
    // outlive the engine.
    const std::string &appId() const { return m_appId; }
    // Writes the line as given, without the link's prefix that the remote users' calls put before
    // theirs.
    void journal(const std::string &line) { m_link.journal(line); }

    // The process's engine, made by the entry points.
    static HRTCEngineImpl *instance();

private:
    // Private here, yet the base still reaches it, since it calls through its own virtual
    // declaration.
    HRTCRoomLink &link() override { return m_link; }
    void onEvent(const rtcsim::Event &event);
    void onVideo(const std::string &user, rtcsim::VideoFrame &frame);

    // Members are destroyed in reverse order, so the link, declared first, outlives the devices
    // and the connections.
    HRTCRoomLink m_link;
    HRTCDevices m_devices;
    std::atomic<huawei::rtc::IHRTCEngineEventHandler *> m_handler{nullptr};
    std::string m_appId;
    std::atomic<uintptr_t> m_localWindow{0};
    std::atomic<bool> m_volumeIndication{false};
    std::mutex m_lock; // connections, sources and share settings
    // Held by pointer, so a connection keeps its address when the vector grows.
    std::vector<std::unique_ptr<HRTCConnectionImpl>> m_connections;
    std::vector<huawei::rtc::HRTCScreenSource> m_sources;
    bool m_shareTarget = false;
    huawei::rtc::HRTCScreenShareEncoderConfig m_shareEncoder;
};

} // namespace hrtcsim
