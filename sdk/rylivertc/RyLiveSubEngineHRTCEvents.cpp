// Events of an HRTC sub-engine's connection and the frames of its room.
// The handler is called with no lock of the sub-engine held.

#include "rylivertc/RyLiveSubEngineHRTCImpl.h"

#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyHrtcUserId.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"

#include <vector>

namespace RYL {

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

void RyLiveSubEngineHRTCImpl::onJoinRoomSuccess(IHRTCConnection *conn)
{
    RyLogParams r = record("onJoin");
    r.add("result", 0);
    // The answer of a join a leave ended, or of none still waiting, is
    // nobody's: the join waiting behind it may start. Each connection
    // answers its own enters, in the order sent.
    const std::string room = conn ? text(conn->getRoomId()) : std::string();
    const RyJoinQueue::Answer answer = m_joins.joined(room, startJoin());
    if (!answer.own) {
        r.add("stale", room);
        W(r);
        RyJoinQueue::tell(handler(), answer.refused);
        return;
    }
    W(r);
    if (auto *h = handler())
        h->onJoin(0);
    hrtcHolder().addRoomObserver(channelId(), this);
    // Joins of the same room behind it are in the room now as well.
    RyJoinQueue::tell(handler(), answer.refused);
}

void RyLiveSubEngineHRTCImpl::onJoinRoomFailure(IHRTCConnection *conn, int code)
{
    W(record("joinFail"));
    // No room is current: the next join waiting starts. A failure owed to a
    // join a leave ended is not the current join's.
    const RyJoinQueue::Answer answer = m_joins.failed(conn ? text(conn->getRoomId()) : std::string(), startJoin());
    if (answer.own)
        if (auto *h = handler())
            h->onJoin(-code);
    RyJoinQueue::tell(handler(), answer.refused);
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
    hrtcHolder().removeRoomObserver(left, this);
    // A leave's wait ends; the next join waiting starts.
    RyJoinQueue::tell(handler(), m_joins.left(startJoin()));
    if (auto *h = handler())
        h->onLeave();
}

void RyLiveSubEngineHRTCImpl::onUserRoleChanged(IHRTCConnection *, int oldRole, int newRole)
{
    W(record("onRoleChanged"));
    if (auto *h = handler()) {
        m_role = newRole;
        if (newRole == 0) {
            if (auto *vendor = hrtcHolder().engine()) {
                vendor->muteLocalAudio(m_localAudioMuted);
                vendor->muteLocalVideo(m_localVideoMuted);
                if (hrtcHolder().previewOn)
                    vendor->startLocalView(hrtcHolder().localIsSelfRender ? 1 : hrtcHolder().localWindow.load(), 1);
            }
        }
        h->onRoleChanged(oldRole != 0 ? 2 : 1, newRole != 0 ? 2 : 1);
    }
    confirm();
}

void RyLiveSubEngineHRTCImpl::onRemoteUserOnline(IHRTCConnection *, const char *userId)
{
    const std::string vendor = text(userId);
    const std::string uid = noteUserOnline(vendor);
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
    userOffline(text(userId));
}

void RyLiveSubEngineHRTCImpl::onRemoteAudioStateChanged(IHRTCConnection *c, const char *userId, int state)
{
    remoteAudioState(c ? text(c->getRoomId()) : channelId(), text(userId), state);
}

void RyLiveSubEngineHRTCImpl::onRemoteVideoStateChanged(IHRTCConnection *, const char *userId, int state, int reason)
{
    remoteVideoState(text(userId), state, reason);
}

void RyLiveSubEngineHRTCImpl::onRemoteAudioVolumeIndication(IHRTCConnection *, const huawei::rtc::HRTCVolumeInfo *infos,
                                                            unsigned count, int total)
{
    remoteVolumes(infos, count, total);
}

void RyLiveSubEngineHRTCImpl::onRemoteAuxiliaryStreamAvailable(IHRTCConnection *, const char *userId, bool available)
{
    remoteSubStreamAvailable(text(userId), available);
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
