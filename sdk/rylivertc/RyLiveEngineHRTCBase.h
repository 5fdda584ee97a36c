#pragma once

#include "rylivertc/RyHrtcRoom.h"
#include "rylivertc/RyLiveEngineBase.h"

#include "hrtc/IHRTCEngine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace RYL {

// What the HRTC engine and the HRTC sub-engine share: the caller's and the
// vendor's ids of their room's users, the remote views the caller wants and
// their starts on the room's vendor object, render callbacks, remote stream
// types and mutes, local mutes, the reports of remote users, and the wait
// for a vendor confirmation. The handler is never called under a lock of
// the engine.
class RyLiveEngineHRTCBase : public RyLiveEngineBase
{
public:
    // The longest wait for a confirmation; tests shorten it.
    void setConfirmationWaitMs(int ms) { m_waitMs = ms; }

    void setupRemoteVideoView(const char *userId, HWND window) override;
    void setupRemoteSubStreamView(const char *userId, HWND window) override;
    int setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                     IRyLiveVideoRenderCallback *callback) override;
    void startRemoteView(const char *userId) override;
    void stopRemoteView(const char *userId) override;
    void startRemoteSubStreamView(const char *userId) override;
    void stopRemoteSubStreamView(const char *userId) override;
    void setupRemoteVideoStreamType(const char *userId, int streamType) override;
    void muteRemoteAudioStream(const char *userId, bool mute) override;
    void muteRemoteVideoStream(const char *userId, bool mute) override;

protected:
    // sub: a sub-engine, whose room is a connection of the SDK engine.
    explicit RyLiveEngineHRTCBase(bool sub);

    bool isSub() const { return m_sub; }
    // The vendor object of the room; empty when there is none.
    virtual RyHrtcRoom room() const = 0;

    std::string localUserId() const { return joinRecord().userId; }
    bool hasRender(const std::string &userId);
    // The vendor id for a caller's id.
    std::string vendorId(const std::string &userId) const;

    // Render rule of the render-callback setters: true for I420 in memory
    // with a callback; otherwise the record says why and is written.
    bool acceptRender(RyLogParams &record, int pixelFormat, int bufferType, IRyLiveVideoRenderCallback *callback);

    // Starts the user's main or sub view on the room when the caller wants
    // it and it has somewhere to go.
    void startWantedView(const std::string &userId);
    void startWantedSubView(const std::string &userId);

    // The start of a role change: the record, and false when the vendor
    // role asked for (0 anchor for role 1, else 2 audience) is in force;
    // otherwise it becomes the one asked for.
    bool askRole(int role, int &vendorRole);
    // Roles back to audience.
    void resetRoles()
    {
        m_role = 2;
        m_newRole = 2;
    }
    // A record of an operation that only logs: the event with one key more.
    void noteOnly(const char *event, const char *key, const char *value) const;

    // Local mutes: on the SDK engine (whose camera and microphone every
    // room shares), kept and told to the media-status reporter.
    void muteLocal(bool video, bool mute, huawei::rtc::IHRTCEngine *vendor);

    // Remote users as the vendor reports them.
    // Keeps the user's vendor id and writes the join record; the caller id.
    std::string noteUserOnline(const std::string &vendorId);
    void userOffline(const std::string &vendorId);
    void remoteAudioState(const std::string &channel, const std::string &vendorId, int state);
    void remoteVideoState(const std::string &vendorId, int state, int reason);
    void remoteSubStreamAvailable(const std::string &vendorId, bool available);
    void remoteVolumes(const huawei::rtc::HRTCVolumeInfo *infos, unsigned count, int total);

    // The confirmation count before a request, the wait for the next one
    // (at most the wait time) and the confirmation itself.
    uint64_t confirmations();
    void waitConfirmation(uint64_t seen);
    void confirm();

    // Forgets the wanted views, windows and stream types; with `ids`, the
    // vendor ids too.
    void forgetRemoteUsers(bool ids);
    void forgetLocalMutes();

    // The vendor role in force (set by the role event) and the one asked for.
    std::atomic<int> m_role{2};
    std::atomic<int> m_newRole{2};
    // The local mutes last asked for.
    std::atomic<bool> m_localAudioMuted{false};
    std::atomic<bool> m_localVideoMuted{false};

private:
    struct ViewState
    {
        bool main = false;
        bool sub = false;
    };

    // With m_viewMutex held.
    void doStartView(const std::string &userId);
    void doStartSubView(const std::string &userId);
    // Empty id: every wanted main view.
    void stopViews(const std::string &userId);

    const bool m_sub;

    mutable std::mutex m_lock; // ids and stream types
    std::map<std::string, std::string> m_userIdMap;
    std::map<std::string, int> m_remoteStreamTypes;

    std::mutex m_viewMutex; // the wanted views and their starts
    std::map<std::string, ViewState> m_remoteViewState;

    std::mutex m_confirmMutex;
    std::condition_variable m_confirmCond;
    uint64_t m_confirmations = 0;
    std::atomic<int> m_waitMs{10000};
};

} // namespace RYL
