// Events of an HRTC sub-engine's connection and the frames of its room.
// The handler is called with no lock of the sub-engine held.

#include "RyLiveSubEngineHRTCImpl.h"

#include "RyEngineLog.h"
#include "RyHrtcUserId.h"
#include "RyLiveSdkHolderHRTC.h"

#include <cstring>
#include <vector>

namespace RYL {

namespace {

RyLiveSdkHolderHRTC &holder()
{
    return RyLiveSdkHolderHRTC::getInstance();
}

int reportedState(int state)
{
    return state == 1 ? 1 : state == 0 ? 0 : 2;
}

} // namespace

using huawei::rtc::IHRTCConnection;

void RyLiveSubEngineHRTCImpl::onConnectionError(IHRTCConnection *, int code, const char *message)
{
    RyLogParams r = record("error");
    RyLiveSdkHolderHRTC::logError(r, code, text(message));
    W(r);
    if (auto *h = handler())
        h->onError(code, message);
}

void RyLiveSubEngineHRTCImpl::onConnectionWarning(IHRTCConnection *, int code, const char *message)
{
    RyLogParams r = record("error");
    RyLiveSdkHolderHRTC::logError(r, code, text(message));
    W(r);
    if (auto *h = handler())
        h->onWarning(code, message);
}

void RyLiveSubEngineHRTCImpl::onJoinRoomSuccess(IHRTCConnection *)
{
    RyLogParams r = record("onJoin");
    r.add("result", 0);
    W(r);
    if (auto *h = handler())
        h->onJoin(0);
    holder().addRoomObserver(channelId(), this);
}

void RyLiveSubEngineHRTCImpl::onJoinRoomFailure(IHRTCConnection *, int code)
{
    W(record("joinFail"));
    if (auto *h = handler())
        h->onJoin(-code);
}

void RyLiveSubEngineHRTCImpl::onRejoinRoomSuccess(IHRTCConnection *)
{
    if (auto *h = handler())
        h->onRejoin();
    W(record("rejoin"));
}

void RyLiveSubEngineHRTCImpl::onLeaveRoom(IHRTCConnection *)
{
    W(record("onLeave"));
    const std::string left = channelId();
    // The room left stops reaching this engine before the next join starts.
    holder().removeRoomObserver(left, this);
    int refused = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        std::vector<RyLiveJoinContext> kept;
        for (auto &entry : m_joinQueue)
            if (entry.roomId != left)
                kept.push_back(std::move(entry));
        m_joinQueue.swap(kept);
        while (!m_joinQueue.empty()) {
            const RyLiveJoinContext head = m_joinQueue.front();
            if (head.roomId.size() + 1 + head.userId.size() <= huawei::rtc::kHRTCMaxUserIdSize) {
                doJoin(head);
                break;
            }
            m_joinQueue.erase(m_joinQueue.begin());
            ++refused;
        }
    }
    for (int i = 0; i < refused; ++i)
        if (auto *h = handler())
            h->onError(-10202, "length of userId exceeds limit");
    if (auto *h = handler())
        h->onLeave();
}

void RyLiveSubEngineHRTCImpl::onUserRoleChanged(IHRTCConnection *, int oldRole, int newRole)
{
    W(record("onRoleChanged"));
    if (auto *h = handler()) {
        m_role = newRole;
        if (newRole == 0) {
            if (auto *vendor = holder().engine()) {
                vendor->muteLocalAudio(m_localAudioMuted);
                vendor->muteLocalVideo(m_localVideoMuted);
                if (holder().previewOn)
                    vendor->startLocalView(holder().localIsSelfRender ? 1 : holder().localWindow.load(), 1);
            }
        }
        h->onRoleChanged(oldRole != 0 ? 2 : 1, newRole != 0 ? 2 : 1);
    }
    {
        std::lock_guard<std::mutex> lock(m_roleMutex);
        ++m_roleConfirmations;
    }
    m_roleCond.notify_all();
}

void RyLiveSubEngineHRTCImpl::onRemoteUserOnline(IHRTCConnection *, const char *userId)
{
    const std::string vendor = text(userId);
    const std::string uid = hrtcCallerId(vendor);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_userIdMap[uid] = vendor;
    }
    RyLogParams r = record("onuserjoin");
    r.add("UID", uid);
    W(r);
    if (uid == localUserId()) {
        if (auto *h = handler())
            h->onLocalVideoStateChanged(1, 0);
        return;
    }
    if (auto *conn = connection())
        conn->muteRemoteAudio(vendor.c_str(), false);
    if (auto *h = handler())
        h->onUserJoined(uid.c_str(), 0);
}

void RyLiveSubEngineHRTCImpl::onRemoteUserOffline(IHRTCConnection *, const char *userId)
{
    const std::string uid = hrtcCallerId(text(userId));
    RyLogParams r = record("onuseroffline");
    r.add("UID", uid);
    W(r);
    if (auto *h = handler()) {
        h->onUserOffline(uid.c_str(), 0);
        if (uid == localUserId()) {
            h->onLocalVideoStateChanged(0, 0);
            h->onLocalAudioStateChanged(0);
        } else {
            h->onRemoteVideoStateChanged(0, uid, 3);
            h->onRemoteAudioStateChanged(0, uid, 3);
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_userIdMap.erase(uid);
}

void RyLiveSubEngineHRTCImpl::onRemoteAudioStateChanged(IHRTCConnection *c, const char *userId, int state)
{
    const std::string uid = hrtcCallerId(text(userId));
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "onRemoteAudioStateChanged");
    r.add("channelId", c ? text(c->getRoomId()) : channelId()).add("userId", uid).add("state", state);
    W(r);
    if (auto *h = handler())
        h->onRemoteAudioStateChanged(reportedState(state), uid, state == 1 ? 0 : 1);
}

void RyLiveSubEngineHRTCImpl::onRemoteVideoStateChanged(IHRTCConnection *, const char *userId, int state, int reason)
{
    const std::string uid = hrtcCallerId(text(userId));
    RyLogParams r = record("onRemoteVideoStateChanged");
    r.add("userId", uid).add("state", state);
    W(r);
    if (reason > 2)
        return;
    if (state == 1) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        doStartRemoteView(uid);
    }
    if (auto *h = handler())
        h->onRemoteVideoStateChanged(reportedState(state), uid, state == 1 ? 0 : 1);
}

void RyLiveSubEngineHRTCImpl::onRemoteAudioVolumeIndication(IHRTCConnection *, const huawei::rtc::HRTCVolumeInfo *infos,
                                                            unsigned count, int total)
{
    if (!infos || count == 0)
        return;
    const std::string local = localUserId();
    std::vector<RyLiveVolumeInfo> volumes(count);
    for (unsigned i = 0; i < count; ++i) {
        const std::string uid = hrtcCallerId(std::string(infos[i].userId, strnlen(infos[i].userId, sizeof infos[i].userId)));
        volumes[i].userId = uid == local ? std::string() : uid;
        volumes[i].volume = infos[i].volume;
    }
    if (auto *h = handler())
        h->onUserVoiceVolume(volumes.data(), count, total);
}

void RyLiveSubEngineHRTCImpl::onRemoteAuxiliaryStreamAvailable(IHRTCConnection *, const char *userId, bool available)
{
    const std::string vendor = text(userId);
    const std::string uid = hrtcCallerId(vendor);
    if (available) {
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            doStartRemoteSubView(uid);
        }
        if (auto *h = handler())
            h->onRemoteVideoStateChanged(1, uid, 4);
    } else if (auto *h = handler()) {
        h->onRemoteVideoStateChanged(0, uid, 5);
    }
    RyLogParams r = record("onRemoteSubVideoStateChanged");
    r.add("UID", vendor).add("state", available ? 4 : 5);
    r.add("reason", available ? "remote sub video available is true" : "remote sub video  available is false");
    W(r);
}

void RyLiveSubEngineHRTCImpl::onFirstRemoteVideoDecoded(IHRTCConnection *, const char *userId, int width, int height)
{
    if (auto *h = handler())
        h->onFirstRemoteVideoFrame(1, hrtcCallerId(text(userId)), 2, 0, width, height);
}

void RyLiveSubEngineHRTCImpl::onRenderFrame(const char *userId, RyLiveVideoFrame *frame)
{
    const std::string uid = hrtcCallerId(text(userId));
    if (frame && callbacks().deliverFrame(uid.c_str(), *frame))
        return;
    RyLogParams r = record("onRenderFrame");
    r.add("userId", uid).add("sort", "sub").add("handler", "null");
    W(r);
}

} // namespace RYL
