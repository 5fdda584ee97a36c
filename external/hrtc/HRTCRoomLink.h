#pragma once

#include "hrtc/IHRTCEventHandler.h"

#include "rtcsim/RtcSimEndpoint.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace hrtcsim {

// One member's way into a simulated room, shared by the engine's own room
// and every connection: the endpoint, the role changes waiting for their
// confirmation, and the remote users' views, stream types and mutes, which
// decide what of the room reaches the member. Its calls are journalled
// under the link's prefix.
class HRTCRoomLink
{
public:
    // prefix: put before every journal line of the remote users' calls.
    HRTCRoomLink(const std::string &name, const std::string &prefix);

    rtcsim::Endpoint &endpoint() { return m_endpoint; }
    void journal(const std::string &line) { m_endpoint.journal(line); }

    int join(const std::string &app, const std::string &room, const huawei::rtc::HRTCJoinParam &param);
    int leave();
    int setRole(int role);
    // The (old, new) role pair that the role event reports.
    std::pair<int, int> confirmRole();

    std::string room() const;
    // The room of the oldest enter not answered yet, which the enter answer
    // now coming names (the room it asked for, though another was entered
    // since); the current room when none is waiting.
    std::string takeEnterRoom();
    std::string user() const;

    // The remote users' calls, alike on the engine and a connection.
    int startRemoteView(const char *userId, uintptr_t window, int streamValue);
    int setRemoteRenderOption(const char *userId, int option);
    int stopRemoteView(const char *userId);
    int startRemoteAuxView(const char *userId, uintptr_t window);
    int setRemoteAuxRenderOption(const char *userId, int option);
    int stopRemoteAuxView(const char *userId);
    // type 1: the user's small stream (half the camera's size).
    int setRemoteStreamType(const char *userId, int type);
    int muteRemoteAudio(const char *userId, bool mute);
    int muteRemoteVideo(const char *userId, bool mute);
    int muteAllRemoteAudio(bool mute);
    int muteAllRemoteVideo(bool mute);

    // False while the user's audio is muted: its volumes are not reported.
    bool hears(const std::string &user) const;
    // Hands a remote frame to the handler's render events when the view of
    // (user, its stream) is drawn there; the room id names the room.
    void renderRemote(huawei::rtc::IHRTCEngineEventHandler *handler, const std::string &room, const std::string &user,
                      rtcsim::VideoFrame &frame) const;

private:
    int startView(const std::string &user, uintptr_t window, bool aux);
    int stopView(const std::string &user, bool aux);
    // Brings the subscription of the user's camera in line with its view,
    // the video mutes and its stream type.
    void refreshCamera(const std::string &user);
    void refreshCameras();
    void note(const std::string &line) { journal(m_prefix + line); }

    rtcsim::Endpoint m_endpoint;
    const std::string m_prefix;
    mutable std::mutex m_lock;
    std::string m_room;
    std::string m_user;
    // Rooms of the enters whose answers have not come, oldest first.
    std::deque<std::string> m_entering;
    int m_role = huawei::rtc::HRTC_ROLE_PLAYER;
    int m_confirmedRole = huawei::rtc::HRTC_ROLE_PLAYER;
    std::map<std::pair<std::string, bool>, uintptr_t> m_views;
    std::set<std::string> m_small;
    std::set<std::string> m_videoMuted;
    std::set<std::string> m_audioMuted;
    bool m_allVideoMuted = false;
    bool m_allAudioMuted = false;
    // Orders the subscription changes of cameras; user -> stream subscribed.
    std::mutex m_subscribeLock;
    std::map<std::string, int> m_cameras;
};

// Copies a text into a fixed field, cut and zero-terminated.
void copyText(char *field, size_t size, const std::string &text);
std::string text(const char *value);
// The vendor record of a frame, on the frame's data.
huawei::rtc::HRTCVideoFrame vendorFrame(rtcsim::VideoFrame &frame);

} // namespace hrtcsim
