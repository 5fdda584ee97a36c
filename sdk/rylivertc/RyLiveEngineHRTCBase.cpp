/*
 * Carries out the remote-user operations of the HRTC engines, main and sub, and turns vendor
 * notices into the caller's events. An operation translates the caller's user id to the vendor's
 * and runs on whatever room() gives. Wanted views are marked in m_remoteViewState, so a view that
 * cannot start at once is tried again when the vendor reports the stream. m_viewMutex guards those
 * marks and m_lock the id and stream type maps; where both are needed, m_viewMutex is taken first.
 * Handlers are called with neither lock held, so they may call back into the engine.
 */
#include "rylivertc/RyLiveEngineHRTCBase.h"

#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyHrtcUserId.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"
#include "rylivertc/RyRtcBizReporter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace RYL {

namespace {

// Keeps 0 and 1 and folds every other vendor state into 2, so that a 3, for instance, is reported
// as 2.
int reportedState(int state)
{
    return state == 1 ? 1 : state == 0 ? 0 : 2;
}

} // namespace

// Passing false keeps the records that note() writes out of the report. The null thread name means
// there is no scheduler, so runLater() does nothing for these engines.
RyLiveEngineHRTCBase::RyLiveEngineHRTCBase(bool sub)
    : RyLiveEngineBase("HWRTC", false, nullptr)
    , m_sub(sub)
{
}

bool RyLiveEngineHRTCBase::hasRender(const std::string &userId)
{
    const auto users = callbacks().renderUsers();
    return std::find(users.begin(), users.end(), userId) != users.end();
}

// Falls back to the caller's id until noteUserOnline() has stored the vendor's. It takes m_lock,
// so it must not be called with that lock held.
std::string RyLiveEngineHRTCBase::vendorId(const std::string &userId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_userIdMap.find(userId);
    return it == m_userIdMap.end() ? userId : it->second;
}

// Only format 1 with buffer type 1 and a callback passes. A refusal is logged on the caller's
// record, which is why the record comes in by reference and is changed.
bool RyLiveEngineHRTCBase::acceptRender(RyLogParams &record, int pixelFormat, int bufferType,
                                        IRyLiveVideoRenderCallback *callback)
{
    if (pixelFormat == 1 && bufferType == 1 && callback)
        return true;
    record.add("formate", pixelFormat).add("type", bufferType).add("stage", "hw not support");
    W(record);
    return false;
}

void RyLiveEngineHRTCBase::setupRemoteVideoView(const char *userId, HWND window)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteVideoView");
    r.add("remoteUserId", user);
    W(r);
    setRemoteView(user, window);
    // Setting a window for one user ends drawing by the caller for both kinds of stream, as the
    // flags sit in the holder and not per user. The holder is called only on a change. No view is
    // started here; the window is used at the next start.
    if (hrtcHolder().remoteSelefRender) {
        hrtcHolder().remoteSelefRender = false;
        hrtcHolder().remoteSubSelefRender = false;
        hrtcHolder().setVideoSelfRender();
    }
}

void RyLiveEngineHRTCBase::setupRemoteSubStreamView(const char *userId, HWND window)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteSubStreamView");
    r.add("remoteUserId", user).add("windowId", window != nullptr);
    W(r);
    setSubStreamView(user, window);
    // Clears the sub-stream flag alone, so main streams may still be drawn by the caller.
    if (hrtcHolder().remoteSubSelefRender) {
        hrtcHolder().remoteSubSelefRender = false;
        hrtcHolder().setVideoSelfRender();
    }
}

int RyLiveEngineHRTCBase::setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                                       IRyLiveVideoRenderCallback *callback)
{
    const std::string user = text(userId);
    RyLogParams r = record("setRemoteVideoRenderCallback");
    r.add("remoteUserId", user);
    W(r);
    // A null callback with both values 0 takes the user's callback away. It has to be handled
    // before acceptRender(), which refuses null callbacks.
    if (!callback && pixelFormat == 0 && bufferType == 0) {
        callbacks().setRender(user, nullptr);
        return 0;
    }
    // A refusal also returns 0, so the caller can learn of it only from the log.
    if (!acceptRender(r, pixelFormat, bufferType, callback))
        return 0;
    if (!hrtcHolder().remoteSelefRender) {
        hrtcHolder().remoteSelefRender = true;
        hrtcHolder().remoteSubSelefRender = true;
        hrtcHolder().setVideoSelfRender();
    }
    callbacks().setRender(user, callback);
    return 0;
}

// Starts the main view if it is marked as wanted and there is a room. The caller must hold
// m_viewMutex, because the marks are read here without locking.
void RyLiveEngineHRTCBase::doStartView(const std::string &userId)
{
    RyLogParams r = record("dostartRemotePreview");
    r.add("remoteUserId", userId);
    auto state = m_remoteViewState.find(userId);
    const RyHrtcRoom target = room();
    if (state == m_remoteViewState.end() || !state->second.main || !target) {
        r.add("reason", "return");
        W(r);
        return;
    }
    // Only a kept stream type of 1 changes the value to 0. Type 0, any other type or none at all
    // leaves it at 3.
    int value = 3;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto type = m_remoteStreamTypes.find(userId);
        if (type != m_remoteStreamTypes.end() && type->second == 1)
            value = 0;
    }
    HWND view = nullptr;
    const bool haveWindow = remoteView(userId, view);
    const uintptr_t window = reinterpret_cast<uintptr_t>(view);
    // A sub-engine draws through the render events only while remote views
    // are set to be drawn by the caller.
    const bool drawn = hasRender(userId) && (!m_sub || hrtcHolder().remoteSelefRender);
    const std::string id = vendorId(userId);
    int result = -1;
    // A window that was set goes before the render callback, even when it is null: the view is
    // then started with window 0 and "wid" is logged as false.
    if (haveWindow) {
        result = target.run([&](auto &object) { return object.startRemoteView(id.c_str(), window, value); });
        r.add("wid", window != 0);
    } else if (drawn) {
        // With no window set, the number 1 is passed in the window's place when the caller draws.
        // It is not a real window handle and must not be used as one.
        result = target.run([&](auto &object) { return object.startRemoteView(id.c_str(), 1, value); });
        if (m_sub)
            r.add("customRendering", 1);
        else
            r.add("wid", 0);
    } else {
        return;
    }
    W(r);
    // The render option is set only once the view has started, that is, after a result of 0.
    if (result == 0)
        target.run([&](auto &object) { return object.setRemoteRenderOption(id.c_str(), 1); });
}

// The sub-stream counterpart of doStartView(), also to be called with m_viewMutex held. A null
// window counts as none here, because subStreamView() returns null both for a null window and for
// a user without one, so the callback is tried next.
void RyLiveEngineHRTCBase::doStartSubView(const std::string &userId)
{
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", userId);
    auto state = m_remoteViewState.find(userId);
    const RyHrtcRoom target = room();
    if (state == m_remoteViewState.end() || !state->second.sub || !target)
        return;
    const uintptr_t window = reinterpret_cast<uintptr_t>(subStreamView(userId));
    const bool drawn = hasRender(userId) && (!m_sub || hrtcHolder().remoteSelefRender);
    const std::string id = vendorId(userId);
    int result = -1;
    if (window != 0) {
        result = target.run([&](auto &object) { return object.startRemoteAuxView(id.c_str(), window); });
    } else if (drawn) {
        result = target.run([&](auto &object) { return object.startRemoteAuxView(id.c_str(), 1); });
        if (!m_sub) {
            r.add("wid", 0);
            W(r);
        }
    } else {
        return;
    }
    if (result == 0)
        target.run([&](auto &object) { return object.setRemoteAuxRenderOption(id.c_str(), 2); });
}

// For callers that do not hold m_viewMutex, such as the vendor notices. startRemoteView() calls
// doStartView() directly instead, as locking the mutex twice on one thread would deadlock.
void RyLiveEngineHRTCBase::startWantedView(const std::string &userId)
{
    std::lock_guard<std::mutex> lock(m_viewMutex);
    doStartView(userId);
}

void RyLiveEngineHRTCBase::startWantedSubView(const std::string &userId)
{
    std::lock_guard<std::mutex> lock(m_viewMutex);
    doStartSubView(userId);
}

void RyLiveEngineHRTCBase::startRemoteView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", user);
    W(r);
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        // The mark is set before the attempt and stays if the attempt fails. With no room yet,
        // doStartView() returns early, and remoteVideoState() tries again when the user's video
        // reaches state 1.
        m_remoteViewState[user].main = true;
        doStartView(user);
    }
    r.add("state", "end");
    W(r);
}

// An empty id stops the main views of all users in m_remoteViewState. Without a room it returns
// before touching the marks, so the views stay wanted. Sub-stream marks are not changed in either
// case.
void RyLiveEngineHRTCBase::stopViews(const std::string &userId)
{
    RyLogParams r = record("stopRemoteView");
    const RyHrtcRoom target = room();
    if (!target)
        return;
    if (!userId.empty()) {
        r.add("remoteUserId", userId);
        W(r);
        std::lock_guard<std::mutex> lock(m_viewMutex);
        const std::string id = vendorId(userId);
        target.run([&](auto &object) { return object.stopRemoteView(id.c_str()); });
        m_remoteViewState[userId].main = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        for (auto &entry : m_remoteViewState) {
            const std::string id = vendorId(entry.first);
            target.run([&](auto &object) { return object.stopRemoteView(id.c_str()); });
            entry.second.main = false;
        }
    }
    r.add("remoteUserId", "");
    W(r);
}

void RyLiveEngineHRTCBase::stopRemoteView(const char *userId)
{
    const std::string user = text(userId);
    stopViews(user);
    // The handler is told even if there was no room to stop a view in. stopViews() has released
    // m_viewMutex by now, so the handler may start the view again from within the call.
    if (auto *h = handler()) {
        h->onRemoteVideoStateChanged(0, user, 3);
        h->onRemoteAudioStateChanged(0, user, 3);
    }
    if (!m_sub)
        W(record("stopRemoteView"));
}

void RyLiveEngineHRTCBase::startRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("startRemoteSubStreamView");
    r.add("remoteUserId", user);
    W(r);
    std::lock_guard<std::mutex> lock(m_viewMutex);
    m_remoteViewState[user].sub = true;
    doStartSubView(user);
}

void RyLiveEngineHRTCBase::stopRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("stopRemoteSubStreamView");
    r.add("remoteUserId", user);
    W(r);
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        // Taking the mark away first keeps a later notice that the sub stream is available from
        // starting the view again.
        m_remoteViewState[user].sub = false;
    }
    const std::string id = vendorId(user);
    room().run([&](auto &object) { return object.stopRemoteAuxView(id.c_str()); });
}

void RyLiveEngineHRTCBase::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteVideoStreamType");
    r.add("UID", user).add("streamtype", streamType).add("hwstreamtype", streamType != 0);
    W(r);
    const std::string id = vendorId(user);
    room().run([&](auto &object) { return object.setRemoteStreamType(id.c_str(), streamType != 0); });
    std::lock_guard<std::mutex> lock(m_lock);
    // Kept under the caller's id for doStartView(), even when there is no room to pass it to. A
    // new type thus also affects the value used at the next start of the view.
    m_remoteStreamTypes[user] = streamType;
}

void RyLiveEngineHRTCBase::muteRemoteAudioStream(const char *userId, bool mute)
{
    const std::string user = text(userId);
    RyLogParams r = record("muteRemoteAudioStream");
    r.add("remoteUserId", user).add("mute", mute);
    W(r);
    const std::string id = vendorId(user);
    room().run([&](auto &object) { return object.muteRemoteAudio(id.c_str(), mute); });
}

void RyLiveEngineHRTCBase::muteRemoteVideoStream(const char *userId, bool mute)
{
    const std::string user = text(userId);
    RyLogParams r = record("muteRemoteVideoStream");
    r.add("remoteUserId", user).add("sort", m_sub ? "sub" : "main").add("mute", mute);
    W(r);
    const std::string id = vendorId(user);
    room().run([&](auto &object) { return object.muteRemoteVideo(id.c_str(), mute); });
}

// Caller role 1 becomes vendor role 0 and any other becomes 2. With m_role at 2, askRole(1) sets
// vendorRole and m_newRole to 0 and returns true; askRole(2) returns false, as nothing would
// change. m_role itself is not altered here, and vendorRole is filled in either way.
bool RyLiveEngineHRTCBase::askRole(int role, int &vendorRole)
{
    vendorRole = role == 1 ? 0 : 2;
    RyLogParams r = record("setRole");
    r.add("oldRole", m_role.load()).add("newRole", role);
    W(r);
    if (m_role == vendorRole)
        return false;
    m_newRole = vendorRole;
    return true;
}

void RyLiveEngineHRTCBase::noteOnly(const char *event, const char *key, const char *value) const
{
    RyLogParams r = record(event);
    r.add(key, value);
    W(r);
}

// A null vendor engine skips only the vendor call. The flag is still kept and the reporter still
// told, so both follow what the caller asked for.
void RyLiveEngineHRTCBase::muteLocal(bool video, bool mute, huawei::rtc::IHRTCEngine *vendor)
{
    RyLogParams r = record(video ? "muteLocalVideoStream" : "muteLocalAudioStream");
    r.add("mute", mute);
    W(r);
    if (vendor) {
        if (video)
            vendor->muteLocalVideo(mute);
        else
            vendor->muteLocalAudio(mute);
    }
    (video ? m_localVideoMuted : m_localAudioMuted) = mute;
    RyRtcBizReporter::getInstance().synMediaStatus(mute, video ? 1 : 2);
}

// Stores the way back from the caller's id to the vendor's, which vendorId() needs for later
// operations on this user. The caller's id is returned for use in the events.
std::string RyLiveEngineHRTCBase::noteUserOnline(const std::string &vendorId)
{
    const std::string uid = hrtcCallerId(vendorId);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_userIdMap[uid] = vendorId;
    }
    RyLogParams r = record("onuserjoin");
    r.add("UID", uid);
    W(r);
    return uid;
}

void RyLiveEngineHRTCBase::userOffline(const std::string &vendorId)
{
    const std::string uid = hrtcCallerId(vendorId);
    RyLogParams r = record("onuseroffline");
    r.add("UID", uid);
    W(r);
    {
        // Forget the user before telling anyone: a handler that reacts to
        // the news must already find the user gone.
        std::lock_guard<std::mutex> lock(m_lock);
        m_userIdMap.erase(uid);
    }
    if (auto *h = handler()) {
        h->onUserOffline(uid.c_str(), 0);
        // The vendor's notice may concern the local user too, who then gets the local state events
        // in place of the remote ones.
        if (uid == localUserId()) {
            h->onLocalVideoStateChanged(0, 0);
            h->onLocalAudioStateChanged(0);
        } else {
            h->onRemoteVideoStateChanged(0, uid, 3);
            h->onRemoteAudioStateChanged(0, uid, 3);
        }
    }
}

void RyLiveEngineHRTCBase::remoteAudioState(const std::string &channel, const std::string &vendorId, int state)
{
    const std::string uid = hrtcCallerId(vendorId);
    // Built by hand because the channel comes from the notice, whereas record() would put in the
    // room of the join record.
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "onRemoteAudioStateChanged");
    r.add("channelId", channel).add("userId", uid).add("state", state);
    W(r);
    if (auto *h = handler())
        h->onRemoteAudioStateChanged(reportedState(state), uid, state == 1 ? 0 : 1);
}

void RyLiveEngineHRTCBase::remoteVideoState(const std::string &vendorId, int state, int reason)
{
    const std::string uid = hrtcCallerId(vendorId);
    RyLogParams r = record("onRemoteVideoStateChanged");
    r.add("userId", uid).add("state", state);
    if (!m_sub)
        r.add("reason", reason);
    W(r);
    // Notices with a reason above 2 end here: they are logged, but start no view and do not reach
    // the handler.
    if (reason > 2)
        return;
    // Has an effect only if the view was asked for and not stopped since. It comes before the
    // handler call, so the attempt to start has been made when the caller hears of the video.
    if (state == 1)
        startWantedView(uid);
    if (auto *h = handler())
        h->onRemoteVideoStateChanged(reportedState(state), uid, state == 1 ? 0 : 1);
}

void RyLiveEngineHRTCBase::remoteSubStreamAvailable(const std::string &vendorId, bool available)
{
    const std::string uid = hrtcCallerId(vendorId);
    if (available) {
        // Makes up for a startRemoteSubStreamView() that came before there was a stream or a room.
        // Nothing starts unless the sub stream is marked as wanted.
        startWantedSubView(uid);
        if (auto *h = handler())
            h->onRemoteVideoStateChanged(1, uid, 4);
    } else if (auto *h = handler()) {
        h->onRemoteVideoStateChanged(0, uid, 5);
    }
    RyLogParams r = record("onRemoteSubVideoStateChanged");
    r.add("UID", m_sub ? vendorId : uid).add("state", available ? 4 : 5);
    r.add("reason", available ? "remote sub video available is true" : "remote sub video  available is false");
    W(r);
}

void RyLiveEngineHRTCBase::remoteVolumes(const huawei::rtc::HRTCVolumeInfo *infos, unsigned count, int total)
{
    if (count == 0 || !infos)
        return;
    const std::string local = localUserId();
    std::vector<RyLiveVolumeInfo> volumes(count);
    for (unsigned i = 0; i < count; ++i) {
        // strnlen bounds the read by the size of the id array, so an id that fills it without a
        // closing zero is not read past its end.
        const std::string uid = hrtcCallerId(
            std::string(infos[i].userId, strnlen(infos[i].userId, sizeof infos[i].userId)));
        // The local user is told to the handler with an empty id.
        volumes[i].userId = uid == local ? std::string() : uid;
        volumes[i].volume = infos[i].volume;
    }
    if (auto *h = handler())
        h->onUserVoiceVolume(volumes.data(), count, total);
}

// Read this count before making the request to be confirmed, then pass it to waitConfirmation(). A
// confirmation that arrives between the two is then not missed.
uint64_t RyLiveEngineHRTCBase::confirmations()
{
    std::lock_guard<std::mutex> lock(m_confirmMutex);
    return m_confirmations;
}

// Waits until the count differs from `seen`. If 4 was read and confirm() has already made it 5, it
// returns at once. It also returns after m_waitMs without saying so; a caller who needs to know
// must compare the count again.
void RyLiveEngineHRTCBase::waitConfirmation(uint64_t seen)
{
    std::unique_lock<std::mutex> lock(m_confirmMutex);
    m_confirmCond.wait_for(lock, std::chrono::milliseconds(m_waitMs.load()), [&] { return m_confirmations != seen; });
}

void RyLiveEngineHRTCBase::confirm()
{
    {
        std::lock_guard<std::mutex> lock(m_confirmMutex);
        ++m_confirmations;
    }
    m_confirmCond.notify_all();
}

// The locks are taken one after the other, never together. With `ids` false the id map stays, so
// vendorId() can still translate users already known.
void RyLiveEngineHRTCBase::forgetRemoteUsers(bool ids)
{
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        m_remoteViewState.clear();
    }
    clearViews();
    std::lock_guard<std::mutex> lock(m_lock);
    m_remoteStreamTypes.clear();
    if (ids)
        m_userIdMap.clear();
}

// Resets only the kept flags; the vendor engine is not told to unmute.
void RyLiveEngineHRTCBase::forgetLocalMutes()
{
    m_localAudioMuted = false;
    m_localVideoMuted = false;
}

} // namespace RYL
