// TRTC events, frames and the publish and play checks of the sub-engine.

#include "RyLiveSubEngineTRTCImpl.h"

#include "RyRtcBizReporter.h"
#include "RyTrtcValues.h"

#include "RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <vector>

namespace RYL {

// Turns TRTC callbacks into calls of the registered event handler, which may be absent. Frames
// take a separate path, to the render callback kept for their user in `m_renders`. First-frame
// events also feed the two timeout checks: a sent local video frame sets `m_publishSuccess`, which
// `checkPublishTimeout` reads, and a first video frame is noted in `m_playWatches`, which
// `checkPlayTimeout` consults.
void RyLiveSubEngineTRTCImpl::onError(int errCode, const char *errMsg, void *)
{
    W(record("error").add("errCode", errCode).add("errMsg", text(errMsg)), 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(errCode, text(errMsg).c_str());
}

void RyLiveSubEngineTRTCImpl::onWarning(int warningCode, const char *warningMsg, void *)
{
    W(record("error").add("errCode", warningCode).add("errMsg", text(warningMsg)));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onWarning(warningCode, text(warningMsg).c_str());
}

// TRTC passes the time taken as a positive result on success and a negative code on failure. A
// result of 350 is therefore reported as 0, while -3301 is passed on as it is; the log keeps the
// raw value.
void RyLiveSubEngineTRTCImpl::onEnterRoom(int result)
{
    W(record("onJoin").add("result", result));
    // Every refusal is a failed join.
    const int reported = result < 0 ? result : 0;
    if (IRyLiveEngineEventHandler *h = handler())
        h->onJoin(reported);
}

void RyLiveSubEngineTRTCImpl::onExitRoom(int)
{
    W(record("onLeave"));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLeave();
}

// The roles come from this object's own members, because the SDK's event does not carry them.
void RyLiveSubEngineTRTCImpl::onSwitchRole(int, const char *)
{
    W(record("onRoleChanged"));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRoleChanged(m_previousRole, m_currentRole);
}

void RyLiveSubEngineTRTCImpl::onRemoteUserEnterRoom(const char *userId)
{
    W(record("onRemoteUserEnterRoom").add("UID", text(userId)));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserJoined(text(userId).c_str(), 0);
}

// The SDK's reason goes to the log only; the handler gets 0.
void RyLiveSubEngineTRTCImpl::onRemoteUserLeaveRoom(const char *userId, int reason)
{
    W(record("onRemoteUserLeaveRoom").add("UID", text(userId)).add("reason", reason));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserOffline(text(userId).c_str(), 0);
}

void RyLiveSubEngineTRTCImpl::onUserVideoAvailable(const char *userId, bool available)
{
    W(record("onRemoteVideoStateChanged").add("UID", text(userId)).add("available", available));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteVideoStateChanged(available ? 1 : 0, text(userId), available ? 0 : 1);
}

void RyLiveSubEngineTRTCImpl::onUserAudioAvailable(const char *userId, bool available)
{
    W(record("onRemoteVideoStateChanged").add("UID", text(userId)).add("audioAvailable", available));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteAudioStateChanged(available ? 1 : 0, text(userId), available ? 0 : 1);
}

void RyLiveSubEngineTRTCImpl::onFirstVideoFrame(const char *userId, const trtc::TRTCVideoStreamType streamType,
                                                const int width, const int height)
{
    const std::string user = text(userId);
    const int type = static_cast<int>(streamType);
    m_playWatches.firstFrame(user, type, m_checkDelayMs);
    W(record("onFirstVideoFrame").add("UID", user).add("width", width).add("height", height));
    IRyLiveEngineEventHandler *h = handler();
    // TRTC gives an empty user id for the local picture. A remote frame ends in this branch, so
    // the media status below is reported for local video alone.
    if (!user.empty()) {
        if (h)
            h->onFirstRemoteVideoFrame(1, user, 2, type, width, height);
        return;
    }
    if (h)
        h->onFirstLocalVideoFrame(1, type, width, height);
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kVideo);
}

// Reason 2 sets a first frame apart from `onUserAudioAvailable`, which sends 0 or 1.
void RyLiveSubEngineTRTCImpl::onFirstAudioFrame(const char *userId)
{
    W(record("onRemoteAudioStateChanged").add("UID", text(userId)));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteAudioStateChanged(1, text(userId), 2);
}

void RyLiveSubEngineTRTCImpl::onSendFirstLocalVideoFrame(const trtc::TRTCVideoStreamType)
{
    // `exchange` lets one frame alone record the success, even if two callbacks race. The flag is
    // set also when the elapsed time is negative and no duration is logged, so the timeout check
    // stays silent then too.
    if (!m_publishSuccess.exchange(true)) {
        const int64_t elapsed = m_publishWatch.elapsedMs();
        if (elapsed >= 0) {
            RyLogParams r = record("publishSuccess");
            r.add("duration", static_cast<long long>(elapsed));
            R(r);
            W(r);
        }
    }
    W(record("onSendFirstLocalVideoFrame"));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLocalVideoStateChanged(1, 0);
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kVideo);
}

// Leaves `m_publishSuccess` alone: a video frame is what counts as published.
void RyLiveSubEngineTRTCImpl::onSendFirstLocalAudioFrame()
{
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kAudio);
}

void RyLiveSubEngineTRTCImpl::onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount,
                                                uint32_t totalVolume)
{
    // A null array gives no entries whatever the count says, and the handler is still called, with
    // 0 entries and the total. The entries live only until that call returns, so a handler must
    // copy what it keeps.
    std::vector<RyLiveVolumeInfo> volumes(userVolumes ? userVolumesCount : 0);
    for (size_t i = 0; i < volumes.size(); ++i) {
        volumes[i].userId = text(userVolumes[i].userId);
        volumes[i].volume = static_cast<int32_t>(userVolumes[i].volume);
    }
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserVoiceVolume(volumes.data(), static_cast<unsigned>(volumes.size()), static_cast<int>(totalVolume));
}

void RyLiveSubEngineTRTCImpl::onRenderVideoFrame(const char *userId, trtc::TRTCVideoStreamType streamType,
                                                 trtc::TRTCVideoFrame *frame)
{
    if (!frame)
        return;
    IRyLiveVideoRenderCallback *callback = nullptr;
    {
        // The lookup and `enter` share one lock, so code holding this mutex cannot find a callback
        // that was picked but is not yet marked as in use.
        std::lock_guard<std::mutex> lock(m_renderGuard.mutex());
        auto it = m_renders.find(text(userId));
        if (it == m_renders.end() || !it->second)
            return;
        callback = it->second;
        m_renderGuard.enter();
    }
    // The callback runs with the mutex released, so a slow one does not block changes to
    // `m_renders`. Each `enter` needs its `leave`: put no early return between them. `f` is a
    // local and ends with this call.
    RyLiveVideoFrame f = RyTrtcValues::liveFrame(*frame, streamType);
    callback->onRenderVideoFrame(userId ? userId : "", &f);
    m_renderGuard.leave();
}

// A timeout is only recorded, at level 5; the handler is not told.
void RyLiveSubEngineTRTCImpl::checkPublishTimeout()
{
    if (m_publishSuccess)
        return;
    RyLogParams r = record("publishFail");
    R(r, 5);
    W(r, 5);
}

// The remote stream type is read when the check runs, not when the watch began, so a change made
// in between counts.
void RyLiveSubEngineTRTCImpl::checkPlayTimeout(const std::string &user, uint64_t watchId)
{
    m_playWatches.check(user, watchId, m_remoteStreamType.load());
}

} // namespace RYL
