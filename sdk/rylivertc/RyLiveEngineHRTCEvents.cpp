// Events and frames of the HRTC SDK as the engine hands them to the caller.
// The handler is called with no lock of the engine held.

#include "rylivertc/RyLiveEngineHRTCImpl.h"

#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyHrtcUserId.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"
#include "rylivertc/RyRtcBizReporter.h"
#include "rylivertc/RyWaterMarkHRTC.h"

#include <vector>

namespace RYL {

// A warning is written as an error is, under the event name "error" and at 5, so the log tells the
// two apart by errCode alone.
void RyLiveEngineHRTCImpl::onWarning(int code, const char *message)
{
    RyLogParams r = record("error");
    r.add("errCode", code).add("errMsg", text(message));
    W(r, 5);
    if (auto *h = handler())
        h->onWarning(code, message);
}

void RyLiveEngineHRTCImpl::onError(int code, const char *message)
{
    RyLogParams r = record("error");
    r.add("errCode", code).add("errMsg", text(message));
    W(r, 5);
    // These two codes count as the answer to a request under way: confirm() ends the wait in
    // setRole() or unpublish(), which would otherwise last until the wait time is over (10000 ms
    // by default).
    if (code == 90000017 || code == 90000027)
        confirm();
    if (auto *h = handler())
        h->onError(code, message);
}

void RyLiveEngineHRTCImpl::onJoinRoomSuccess(const char *roomId, const char *)
{
    RyLogParams r = record("onJoin");
    r.add("result", 0);
    // The answer of a join a leave ended, or of none still waiting, is
    // nobody's: the join waiting behind it may start. The SDK answers its
    // enters in the order sent.
    const RyJoinQueue::Answer answer = m_joins.joined(std::string(), startJoin());
    // For an answer that is not the current join's, the handler hears the refusals the queue hands
    // back but no onJoin(0), and the reporter's context stays as it was.
    if (!answer.own) {
        r.add("stale", text(roomId));
        W(r);
        RyJoinQueue::tell(handler(), answer.refused);
        return;
    }
    W(r);
    if (auto *h = handler())
        h->onJoin(0);
    RyRtcBizReporter::getInstance().setContext(initRecord().biz);
    // Joins of the same room behind it are in the room now as well.
    RyJoinQueue::tell(handler(), answer.refused);
}

void RyLiveEngineHRTCImpl::onJoinRoomFailure(int code, const char *message)
{
    RyLogParams r = record("error");
    r.add("errCode", code).add("errMsg", text(message));
    W(r, 5);
    // No room is current: the next join waiting starts. A failure owed to a
    // join a leave ended is not the current join's.
    const RyJoinQueue::Answer answer = m_joins.failed(std::string(), startJoin());
    // The vendor's code goes out negated, so a code of 7 arrives as onJoin(-7) and cannot be taken
    // for the 0 of a success.
    if (answer.own)
        if (auto *h = handler())
            h->onJoin(-code);
    RyJoinQueue::tell(handler(), answer.refused);
}

void RyLiveEngineHRTCImpl::onLeaveRoom()
{
    W(record("onLeave"));
    // A leave's wait ends; the next join waiting starts.
    const RyJoinQueue::Refusals refused = m_joins.left(startJoin());
    // Refusals are told before onLeave. left() was given startJoin(), so the next join may already
    // be on its way to the SDK when the handler hears of the leave.
    RyJoinQueue::tell(handler(), refused);
    if (auto *h = handler())
        h->onLeave();
}

void RyLiveEngineHRTCImpl::onRejoinRoomSuccess(const char *, const char *)
{
    if (auto *h = handler())
        h->onRejoin();
    W(record("rejoin"));
}

void RyLiveEngineHRTCImpl::onRemoteUserOnline(const char *, const char *userId)
{
    const std::string vendor = text(userId);
    // Done before the handler is looked at, so the user's vendor id is kept and the join record
    // written even with no handler set.
    const std::string uid = noteUserOnline(vendor);
    auto *h = handler();
    // The SDK reports the local user through this event too. The comparison needs the caller's id,
    // because localUserId() comes from the join record and not from the vendor. The local user is
    // announced as local video and audio state, not as onUserJoined.
    if (uid == localUserId()) {
        if (!h)
            return;
        if (auto *engine = hrtcHolder().engine())
            engine->enableSystemAudioLoopback(hrtcHolder().loopbackOn);
        h->onLocalVideoStateChanged(1, 0);
        h->onLocalAudioStateChanged(1);
        return;
    }
    if (h)
        h->onUserJoined(uid.c_str(), 0);
    // Runs with or without a handler, and takes the vendor's id, as the SDK does not know the
    // caller's.
    if (auto *engine = hrtcHolder().engine())
        engine->muteRemoteAudio(vendor.c_str(), false);
}

void RyLiveEngineHRTCImpl::onRemoteUserOffline(const char *, const char *userId, int)
{
    userOffline(text(userId));
}

void RyLiveEngineHRTCImpl::onFirstRemoteVideoDecoded(const char *, const char *userId, int width, int height)
{
    const std::string uid = hrtcCallerId(text(userId));
    RyLogParams r = record("onFirstRemoteVideoDecoded");
    r.add("UID", uid);
    W(r);
    if (auto *h = handler())
        h->onFirstRemoteVideoFrame(1, uid, 2, 0, width, height);
}

void RyLiveEngineHRTCImpl::onFirstRemoteAuxiliaryStreamDecoded(const char *, const char *userId, int width, int height)
{
    const std::string uid = hrtcCallerId(text(userId));
    RyLogParams r = record("onFirstRemoteSubStreamDecoded");
    r.add("UID", uid);
    W(r);
    // Differs from the main picture's first frame in the fourth argument: 2 for the auxiliary
    // stream, 0 for the main one.
    if (auto *h = handler())
        h->onFirstRemoteVideoFrame(1, uid, 2, 2, width, height);
}

void RyLiveEngineHRTCImpl::onConnectionStateChanged(int state, int reason)
{
    RyLogParams r = record("onConnectStateChange");
    r.add("state", state).add("reason", reason);
    W(r);
    if (auto *h = handler())
        h->onConnectionStateChanged(state);
}

void RyLiveEngineHRTCImpl::onDeviceStateChanged(const char *deviceId, int type, int state)
{
    if (type != 2)
        return;
    // With state 0 the reported device is selected if it makes the count exactly 1. With a count
    // of 2 or more the present selection stays, so one more device does not switch the picture.
    if (state == 0) {
        if (m_deviceChange.countNamedDevices(2) == 1)
            if (auto *engine = hrtcHolder().engine())
                if (auto *video = engine->getVideoDeviceManager())
                    video->selectVideoDevice(deviceId);
    } else if (state == 1 || state == 2) {
        // The device in use may be the one this event is about, so the choice falls back to the
        // first device.
        m_deviceChange.selectFirstDevice(2);
    }
}

void RyLiveEngineHRTCImpl::onDeviceVolumeChanged(int kind, int volume, int muted)
{
    // Maps the vendor's kind to the caller's number: 0 becomes 2, 1 stays 1, and other values
    // become 0.
    const int k = kind == 0 ? 2 : kind == 1 ? 1 : 0;
    if (auto *h = handler())
        h->onAudioDeviceVolumeChanged(k, volume, muted != 0);
}

void RyLiveEngineHRTCImpl::onUserRoleChanged(const char *, int oldRole, int newRole)
{
    RyLogParams r = record("onRoleChanged");
    // Written before m_role changes, so the record shows the role being left beside the one asked
    // for.
    r.add("m_role", m_role.load()).add("m_newRole", m_newRole.load());
    W(r);
    if (auto *h = handler()) {
        m_role = newRole;
        auto *vendor = m_hwEngine.load();
        // On becoming anchor the kept mutes are sent again. setRole(1) clears them before its
        // request, so a flag that is true here was set by a mute asked for since, and it must hold
        // in the new role.
        if (newRole == 0 && vendor) {
            vendor->muteLocalAudio(m_localAudioMuted);
            vendor->muteLocalVideo(m_localVideoMuted);
            if (auto *engine = hrtcHolder().engine())
                engine->enableSystemAudioLoopback(hrtcHolder().loopbackOn);
        }
        // A running preview is started again after the change of role. With self-rendering there
        // is no window to draw in, and 1 is passed in its place.
        if (auto *engine = hrtcHolder().engine())
            if (hrtcHolder().previewOn)
                engine->startLocalView(hrtcHolder().localIsSelfRender ? 1 : hrtcHolder().localWindow.load(), 1);
        // The vendor's 0 is the caller's 1, and other values are 2: a change from 2 to 0 arrives
        // as onRoleChanged(2, 1).
        h->onRoleChanged(oldRole != 0 ? 2 : 1, newRole != 0 ? 2 : 1);
    }
    // Comes last, so a setRole() woken by it returns after m_role is updated and the handler has
    // been told.
    confirm();
}

void RyLiveEngineHRTCImpl::onNetworkQuality(const huawei::rtc::HRTCQualityInfo *infos, unsigned count)
{
    if (count == 0 || !infos)
        return;
    const int q = infos[0].quality;
    // Three grades from the first entry: below 5 gives 1, 5 to 9 gives 2, 10 and above gives 3. So
    // 4 is grade 1, 9 is grade 2 and 10 is grade 3.
    const int t = q < 5 ? 1 : q <= 9 ? 2 : 3;
    // exchange() stores the new grade and returns the old one in a single step, so the handler
    // hears changes and not each sample: after a 3, a 4 is silent (still grade 1) and a 6 reports
    // grade 2.
    if (m_networkType.exchange(t) == t)
        return;
    const std::string local = localUserId();
    RyLiveNetworkQuality quality;
    quality.userId = local.c_str();
    quality.quality = t;
    if (auto *h = handler())
        h->onNetworkQualityChanged(quality, nullptr, 0);
}

void RyLiveEngineHRTCImpl::onScreenShareStarted()
{
    // Set before confirm(), so whoever waits for the share to start finds the flag already true.
    m_capturing = true;
    W(record("onscreenCaptureStarted"));
    confirm();
}

void RyLiveEngineHRTCImpl::onScreenShareStopped(int reason)
{
    // Cleared before confirm(), as unpublish() reads the flag right after its wait.
    m_capturing = false;
    RyLogParams r = record("onscreenCaptureStopped");
    r.add("reason", reason);
    W(r);
    confirm();
}

void RyLiveEngineHRTCImpl::onRemoteAuxiliaryStreamAvailable(const char *, const char *userId, bool available)
{
    remoteSubStreamAvailable(text(userId), available);
}

void RyLiveEngineHRTCImpl::onRemoteAudioStateChanged(const char *, const char *userId, int state, int)
{
    remoteAudioState(channelId(), text(userId), state);
}

void RyLiveEngineHRTCImpl::onRemoteVideoStateChanged(const char *, const char *userId, int state, int reason)
{
    remoteVideoState(text(userId), state, reason);
}

void RyLiveEngineHRTCImpl::onRenderExternalVideoFrame(const char *roomId, int isRemote, const char *userId,
                                                      huawei::rtc::HRTCVideoFrame *frame)
{
    onRenderFrame(roomId, isRemote, userId, frame, false);
}

void RyLiveEngineHRTCImpl::onRenderExternalAuxiliaryFrame(const char *roomId, int isRemote, const char *userId,
                                                          huawei::rtc::HRTCVideoFrame *frame)
{
    onRenderFrame(roomId, isRemote, userId, frame, true);
}

void RyLiveEngineHRTCImpl::onRenderFrame(const char *roomId, int isRemote, const char *userId,
                                         huawei::rtc::HRTCVideoFrame *frame, bool aux)
{
    if (!frame)
        return;
    const std::string room = text(roomId);
    const std::string vendor = text(userId);
    // A remote frame of another room belongs to that room's observer, which is looked up and
    // called under the holder's mutex. It gets the vendor's user id untranslated, and without an
    // observer the frame is dropped with no record.
    if (isRemote && room != channelId()) {
        std::lock_guard<std::mutex> lock(hrtcHolder().roomObserversMutex());
        if (auto *observer = hrtcHolder().roomObserver(room)) {
            RyLiveVideoFrame out;
            toLiveVideoFrame(*frame, &out, aux);
            observer->onRenderFrame(vendor.c_str(), &out);
        }
        return;
    }
    // A local frame is delivered under an empty user id. It gets here whatever its room id, since
    // the check above sorts remote frames alone.
    const std::string uid = isRemote ? hrtcCallerId(vendor) : std::string();
    RyLiveVideoFrame out;
    toLiveVideoFrame(*frame, &out, aux);
    // A frame that no render callback takes leaves a record with a null handler.
    if (callbacks().deliverFrame(uid.c_str(), out))
        return;
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "onRenderFrame").add("channelId", room);
    r.add("userId", uid).add("sort", "main").add("handler", "null");
    W(r);
}

void RyLiveEngineHRTCImpl::onLocalAudioVolumeIndication(int volume)
{
    // The local volume is sent as a list of one with a total of 255; no user id is filled in here.
    RyLiveVolumeInfo info;
    info.volume = volume;
    if (auto *h = handler())
        h->onUserVoiceVolume(&info, 1, 255);
}

void RyLiveEngineHRTCImpl::onRemoteAudioVolumeIndication(const huawei::rtc::HRTCVolumeInfo *infos, unsigned count,
                                                         int total)
{
    remoteVolumes(infos, count, total);
}

bool RyLiveEngineHRTCImpl::onRecordAudioFrame(huawei::rtc::HRTCAudioFrame *frame)
{
    if (!frame || !frame->data)
        return true;
    RyLiveAudioFrame out;
    // The caller's format numbers start one higher than the vendor's: type 0 becomes 1.
    out.format = frame->type + 1;
    // Points at the SDK's own buffer; no samples are copied here.
    out.data = static_cast<char *>(frame->data);
    out.length = static_cast<uint32_t>(frame->length);
    out.sampleRate = static_cast<uint32_t>(frame->sampleRate);
    out.channels = static_cast<uint32_t>(frame->channels);
    callbacks().deliverAudio(out);
    return true;
}

bool RyLiveEngineHRTCImpl::onCaptureVideoFrame(huawei::rtc::HRTCVideoFrame *frame)
{
    if (!frame || !frame->data)
        return true;
    float x = 0.f, y = 0.f, width = 0.f;
    bool rescale = false;
    {
        // The settings are copied out under the lock, so scaling and blending run without it and
        // do not hold up a caller who changes the mark.
        std::lock_guard<std::mutex> lock(m_waterMarkLock);
        if (!m_waterMarkOn)
            return true;
        x = m_waterMarkX;
        y = m_waterMarkY;
        width = m_waterMarkWidth;
        // The mark is scaled again when the frame width differs from the last one seen, not for
        // each frame.
        rescale = frame->width != m_lastFrameWidth;
        m_lastFrameWidth = frame->width;
    }
    auto &mark = RyWaterMarkHRTC::getInstance();
    bool ok = true;
    if (rescale) {
        // The mark's width is a fraction of the frame's, and its height keeps the source's
        // proportions: a 1280 wide frame with 0.25 gives 320, and a 200 x 100 source becomes 320 x
        // 160. The test below also keeps a source width of 0 out of the division.
        const int tw = static_cast<int>(frame->width * width);
        const int sw = mark.sourceWidth();
        if (tw < 1 || sw <= 0)
            ok = false;
        else
            ok = mark.scaleSourceTo(tw, mark.sourceHeight() * tw / sw);
    }
    // An I420 frame takes width * height * 3 / 2 bytes, 1382400 for 1280 x 720. A shorter buffer
    // is not blended into, as that would write past its end. The position is a fraction too: x of
    // 0.5 puts the mark at column 640.
    if (frame->length < frame->width * frame->height * 3 / 2)
        ok = false;
    else if (!mark.blendInto(frame->data, frame->width, frame->height, static_cast<int>(frame->width * x),
                             static_cast<int>(frame->height * y)))
        ok = false;
    // A failure is logged and the frame still goes on with true, so a bad mark does not stop the
    // video.
    if (!ok) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "onCaptureVideoFrame scaling fail");
        r.add("channelId", "");
        W(r);
    }
    return true;
}

} // namespace RYL
