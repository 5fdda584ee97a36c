/*
 * Records what a member wants to see and hear of a room and turns it into stream subscriptions on
 * the endpoint. The camera calls note the wish under m_lock, then refreshCamera compares it with
 * m_cameras and changes only what differs. Where both locks are needed, m_subscribeLock is taken
 * before m_lock; keep that order, or two threads can block each other. m_lock is released before
 * the endpoint or the handler is called.
 */
#include "hrtc/HRTCRoomLink.h"

#include <cstring>

namespace hrtcsim {

namespace {

constexpr size_t kMaxEntering = 64;

const char *flag(bool on)
{
    return on ? "1" : "0";
}

} // namespace

// The size must be at least 1, as size - 1 would wrap round at 0. With size 8 and a text of 10
// bytes, 7 bytes are copied and the zero goes to index 7. The cut counts bytes, so it can split a
// multi-byte character.
void copyText(char *field, size_t size, const std::string &text)
{
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Null becomes an empty string, because building a std::string from a null pointer is undefined.
// The calls can then treat null and empty ids alike.
std::string text(const char *value)
{
    return value ? value : "";
}

// The record shares the frame's buffer and must not be used after the frame is gone.
huawei::rtc::HRTCVideoFrame vendorFrame(rtcsim::VideoFrame &frame)
{
    huawei::rtc::HRTCVideoFrame out;
    out.width = static_cast<int>(frame.width);
    out.height = static_cast<int>(frame.height);
    out.data = frame.data;
    out.length = static_cast<int>(frame.length);
    return out;
}

HRTCRoomLink::HRTCRoomLink(const std::string &name, const std::string &prefix)
    : m_endpoint(name)
    , m_prefix(prefix)
{
}

// Returns 1, with nothing changed, for an empty room, an empty or overlong user id, or an absent
// or empty signature. 0 means only that the enter was requested; its answer comes later and is
// matched by takeEnterRoom.
int HRTCRoomLink::join(const std::string &app, const std::string &room, const huawei::rtc::HRTCJoinParam &param)
{
    const std::string user = param.userId ? param.userId : "";
    if (room.empty() || user.empty() || user.size() > huawei::rtc::kHRTCMaxUserIdSize || !param.signature
        || !*param.signature)
        return 1;
    {
        std::lock_guard<std::mutex> subscriptions(m_subscribeLock);
        std::lock_guard<std::mutex> lock(m_lock);
        m_room = room;
        m_user = user;
        // Both roles start equal, so a confirmation without a setRole before it reports no change.
        m_role = m_confirmedRole = param.role;
        m_views.clear();
        m_small.clear();
        m_videoMuted.clear();
        m_audioMuted.clear();
        m_allVideoMuted = m_allAudioMuted = false;
        // Without this, refreshCamera could find an entry from the earlier room and skip the
        // subscription in the new one.
        m_cameras.clear();
        // Every enter is answered once; a bounded list keeps a lost one from
        // misnaming the rest for long.
        if (m_entering.size() >= kMaxEntering)
            m_entering.pop_front();
        // Queued before enter is called, so that even an immediate answer finds its room. With 64
        // waiting, a 65th join first drops the oldest.
        m_entering.push_back(room);
    }
    m_endpoint.enter(app, room, user, param.role == huawei::rtc::HRTC_ROLE_JOINER, 0);
    return 0;
}

// If A and then B are joined before any answer, m_room is already B, but the first answer takes A
// and the second takes B.
std::string HRTCRoomLink::takeEnterRoom()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_entering.empty())
        return m_room;
    std::string room = m_entering.front();
    m_entering.pop_front();
    return room;
}

// Returns 1 outside a room. The room, the user and the mutes stay as they are until the next join
// replaces them.
int HRTCRoomLink::leave()
{
    if (!m_endpoint.inRoom())
        return 1;
    // Held to the end, so that no refreshCamera runs between the unsubscribing and the clearing of
    // m_cameras and m_views.
    std::lock_guard<std::mutex> subscriptions(m_subscribeLock);
    m_endpoint.unsubscribeAll();
    m_endpoint.exit();
    m_cameras.clear();
    std::lock_guard<std::mutex> lock(m_lock);
    m_views.clear();
    return 0;
}

// Returns 1 for an unknown role and 2 outside a room, checked in that order.
int HRTCRoomLink::setRole(int role)
{
    if (role != huawei::rtc::HRTC_ROLE_JOINER && role != huawei::rtc::HRTC_ROLE_PLAYER)
        return 1;
    if (!m_endpoint.inRoom())
        return 2;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Stored before the switch is requested, so that a quick confirmation already reads the
        // new role.
        m_role = role;
    }
    m_endpoint.switchRole(role == huawei::rtc::HRTC_ROLE_JOINER);
    return 0;
}

// After a switch from PLAYER to JOINER the first call returns (PLAYER, JOINER), and a second one
// (JOINER, JOINER). If two switches precede a confirmation, it reports the later role.
std::pair<int, int> HRTCRoomLink::confirmRole()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int old = m_confirmedRole;
    m_confirmedRole = m_role;
    return {old, m_role};
}

std::string HRTCRoomLink::room() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_room;
}

std::string HRTCRoomLink::user() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_user;
}

// The stream value is only journalled; which camera stream is taken depends on
// setRemoteStreamType.
int HRTCRoomLink::startRemoteView(const char *userId, uintptr_t window, int streamValue)
{
    note("startRemoteView " + text(userId) + " " + std::to_string(window) + " " + std::to_string(streamValue));
    return startView(text(userId), window, false);
}

int HRTCRoomLink::setRemoteRenderOption(const char *userId, int option)
{
    note("setRemoteRenderOption " + text(userId) + " " + std::to_string(option));
    return 0;
}

int HRTCRoomLink::stopRemoteView(const char *userId)
{
    note("stopRemoteView " + text(userId));
    return stopView(text(userId), false);
}

int HRTCRoomLink::startRemoteAuxView(const char *userId, uintptr_t window)
{
    note("startRemoteAuxView " + text(userId) + " " + std::to_string(window));
    return startView(text(userId), window, true);
}

int HRTCRoomLink::setRemoteAuxRenderOption(const char *userId, int option)
{
    note("setRemoteAuxRenderOption " + text(userId) + " " + std::to_string(option));
    return 0;
}

int HRTCRoomLink::stopRemoteAuxView(const char *userId)
{
    note("stopRemoteAuxView " + text(userId));
    return stopView(text(userId), true);
}

// May be called before the view is started: the choice is kept in m_small and applies once
// startRemoteView asks for the camera. A refused type is journalled too.
int HRTCRoomLink::setRemoteStreamType(const char *userId, int type)
{
    note("setRemoteStreamType " + text(userId) + " " + std::to_string(type));
    const std::string user = text(userId);
    if (user.empty() || type < 0 || type > 1)
        return 1;
    // Held from the change of the wish to the end of refreshCamera; otherwise two threads could
    // apply their subscriptions in the opposite order of their wishes.
    std::lock_guard<std::mutex> subscriptions(m_subscribeLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (type == 1)
            m_small.insert(user);
        else
            m_small.erase(user);
    }
    refreshCamera(user);
    return 0;
}

// Changes no subscription; the set is consulted by hears().
int HRTCRoomLink::muteRemoteAudio(const char *userId, bool mute)
{
    note("muteRemoteAudio " + text(userId) + " " + flag(mute));
    const std::string user = text(userId);
    if (user.empty())
        return 1;
    std::lock_guard<std::mutex> lock(m_lock);
    if (mute)
        m_audioMuted.insert(user);
    else
        m_audioMuted.erase(user);
    return 0;
}

// Affects the camera alone, not the auxiliary view. The view stays in m_views, so unmuting
// subscribes again without a new startRemoteView.
int HRTCRoomLink::muteRemoteVideo(const char *userId, bool mute)
{
    note("muteRemoteVideo " + text(userId) + " " + flag(mute));
    const std::string user = text(userId);
    if (user.empty())
        return 1;
    std::lock_guard<std::mutex> subscriptions(m_subscribeLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (mute)
            m_videoMuted.insert(user);
        else
            m_videoMuted.erase(user);
    }
    refreshCamera(user);
    return 0;
}

int HRTCRoomLink::muteAllRemoteAudio(bool mute)
{
    note(std::string("muteAllRemoteAudio ") + flag(mute));
    std::lock_guard<std::mutex> lock(m_lock);
    m_allAudioMuted = mute;
    return 0;
}

int HRTCRoomLink::muteAllRemoteVideo(bool mute)
{
    note(std::string("muteAllRemoteVideo ") + flag(mute));
    std::lock_guard<std::mutex> subscriptions(m_subscribeLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_allVideoMuted = mute;
    }
    refreshCameras();
    return 0;
}

// The mute of all and the mute of one are kept apart: a user muted singly stays unheard after
// muteAllRemoteAudio(false).
bool HRTCRoomLink::hears(const std::string &user) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_allAudioMuted && !m_audioMuted.count(user);
}

// Starting a view again replaces its window. The auxiliary stream is subscribed directly and is
// not tracked in m_cameras, so the video mutes leave it alone.
int HRTCRoomLink::startView(const std::string &user, uintptr_t window, bool aux)
{
    if (user.empty())
        return 1;
    std::lock_guard<std::mutex> subscriptions(m_subscribeLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_views[{user, aux}] = window;
    }
    if (aux)
        m_endpoint.subscribe(user, rtcsim::kSubStream, true);
    else
        refreshCamera(user);
    return 0;
}

int HRTCRoomLink::stopView(const std::string &user, bool aux)
{
    std::lock_guard<std::mutex> subscriptions(m_subscribeLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_views.erase({user, aux});
    }
    if (aux)
        m_endpoint.subscribe(user, rtcsim::kSubStream, false);
    else
        refreshCamera(user);
    return 0;
}

// The caller must hold m_subscribeLock, which guards m_cameras. If a viewed user is on the main
// stream and type 1 is set, the main stream is unsubscribed and the small one subscribed; if the
// user is muted, only the first step happens; if nothing differs, neither does.
void HRTCRoomLink::refreshCamera(const std::string &user)
{
    bool want = false;
    int stream = rtcsim::kMainStream;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        want = m_views.count({user, false}) && !m_allVideoMuted && !m_videoMuted.count(user);
        stream = m_small.count(user) ? rtcsim::kSmallStream : rtcsim::kMainStream;
    }
    auto now = m_cameras.find(user);
    if (now != m_cameras.end() && (!want || now->second != stream)) {
        m_endpoint.subscribe(user, now->second, false);
        m_cameras.erase(now);
        // The erase made the iterator invalid; end() lets the next test subscribe the other
        // stream.
        now = m_cameras.end();
    }
    if (want && now == m_cameras.end()) {
        m_endpoint.subscribe(user, stream, true);
        m_cameras[user] = stream;
    }
}

// Collects the names first, because refreshCamera takes m_lock itself and alters m_cameras, which
// must not happen while either map is being walked.
void HRTCRoomLink::refreshCameras()
{
    std::set<std::string> users;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &view : m_views)
            if (!view.first.second)
                users.insert(view.first.first);
    }
    for (const auto &entry : m_cameras)
        users.insert(entry.first);
    for (const auto &user : users)
        refreshCamera(user);
}

void HRTCRoomLink::renderRemote(huawei::rtc::IHRTCEngineEventHandler *handler, const std::string &room,
                                const std::string &user, rtcsim::VideoFrame &frame) const
{
    const bool aux = frame.streamType == rtcsim::kSubStream;
    if (!handler || user.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_views.find({user, aux});
        // Only views started with window 1 are drawn by the handler; frames for other windows stop
        // here.
        if (it == m_views.end() || it->second != 1)
            return;
        // A frame made before its mute took hold is not handed on.
        if (!aux && (m_allVideoMuted || m_videoMuted.count(user)))
            return;
    }
    // The lock is released by now, so the handler may call back into the link, for instance to
    // stop the view, without blocking itself.
    auto out = vendorFrame(frame);
    if (aux)
        handler->onRenderExternalAuxiliaryFrame(room.c_str(), 1, user.c_str(), &out);
    else
        handler->onRenderExternalVideoFrame(room.c_str(), 1, user.c_str(), &out);
}

} // namespace hrtcsim
