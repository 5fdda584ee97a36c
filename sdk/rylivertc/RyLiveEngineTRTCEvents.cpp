// TRTC events, the publish and play watches, the mute-bypass requests and
// the frames and audio handed to the caller.

#include "RyLiveEngineTRTCImpl.h"

#include "RyRtcBizReporter.h"
#include "RyTrtcInstance.h"
#include "RyTrtcValues.h"

#include "RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

#include <vector>

namespace RYL {

namespace {

// The state as the log writes it: 1 or 3 -> 1, 2 -> 2, else 4.
int loggedState(int state)
{
    return state == 1 || state == 3 ? 1 : state == 2 ? 2 : 4;
}

std::string muteBypassRequest(int mainMute, int auxMute)
{
    return "{\"api\": \"sendJsonCMD\",\"params\" :{\"jsonParam\": {\"cmd\": \"MuteBypassStreamAudioReq\",\"data\" "
           ":{\"uint32_if_main_mute\":"
           + std::to_string(mainMute) + ", \"uint32_if_aux_mute\":" + std::to_string(auxMute) + "}} }}";
}

} // namespace

void RyLiveEngineTRTCImpl::onError(int errCode, const char *errMsg, void *)
{
    W(record("error").add("errCode", errCode).add("errMsg", text(errMsg)), 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(errCode, errMsg);
}

void RyLiveEngineTRTCImpl::onWarning(int warningCode, const char *warningMsg, void *)
{
    W(record("error").add("EV", "error").add("errCode", warningCode).add("errMsg", text(warningMsg)), 4);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onWarning(warningCode, warningMsg);
}

void RyLiveEngineTRTCImpl::onEnterRoom(int result)
{
    RyLogParams r = record("onJoin");
    R(r);
    r.add("result", result);
    W(r);
    IRyLiveEngineEventHandler *h = handler();
    if (result < 0) {
        // Every refusal is a failed join: no mute-bypass, no report context.
        if (h)
            h->onJoin(result);
        return;
    }
    startMuteBypassSender(10);
    if (h)
        h->onJoin(0);
    RyLiveBizContext biz;
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        biz = m_init.biz;
    }
    RyRtcBizReporter::getInstance().setContext(biz);
}

void RyLiveEngineTRTCImpl::onExitRoom(int)
{
    W(record("onLeave"));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLeave();
}

void RyLiveEngineTRTCImpl::onSwitchRole(int, const char *)
{
    W(record("onRoleChanged"));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRoleChanged(m_previousRole, m_currentRole);
}

void RyLiveEngineTRTCImpl::onRemoteUserEnterRoom(const char *userId)
{
    W(record("onRemoteUserEnterRoom").add("UID", text(userId)));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserJoined(userId, 0);
}

void RyLiveEngineTRTCImpl::onRemoteUserLeaveRoom(const char *userId, int reason)
{
    W(record("onRemoteUserLeaveRoom").add("UID", text(userId)).add("reason", reason));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserOffline(userId, 0);
}

void RyLiveEngineTRTCImpl::remoteStateRecord(const char *event, const char *userId, int state)
{
    RyLogParams r = record(event);
    r.add("state", state).add("remoteUserId", text(userId));
    R(r);
    W(r);
}

void RyLiveEngineTRTCImpl::onUserVideoAvailable(const char *userId, bool available)
{
    remoteStateRecord("onRemoteVideoStateChanged", userId, available ? 1 : 0);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteVideoStateChanged(available ? 1 : 0, text(userId), available ? 0 : 1);
}

void RyLiveEngineTRTCImpl::onUserSubStreamAvailable(const char *userId, bool available)
{
    IRyLiveEngineEventHandler *h = handler();
    if (available && !h) {
        W(record("onRemoteSubVideoStateChanged"));
        return;
    }
    remoteStateRecord("onRemoteSubVideoStateChanged", userId, available ? 1 : 0);
    if (h)
        h->onRemoteVideoStateChanged(available ? 1 : 0, text(userId), available ? 4 : 5);
}

void RyLiveEngineTRTCImpl::onUserAudioAvailable(const char *userId, bool available)
{
    remoteStateRecord("onRemoteAudioStateChanged", userId, available ? 1 : 0);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteAudioStateChanged(available ? 1 : 0, text(userId), available ? 0 : 1);
}

void RyLiveEngineTRTCImpl::onFirstVideoFrame(const char *userId, const trtc::TRTCVideoStreamType streamType,
                                             const int width, const int height)
{
    const std::string user = text(userId);
    const int type = static_cast<int>(streamType);
    m_playWatches.firstFrame(user, type, 10000);
    W(record("onFirstVideoFrame").add("UID", user).add("width", width).add("height", height));
    IRyLiveEngineEventHandler *h = handler();
    if (!user.empty()) {
        R(record("onRemoteVideoStateChanged").add("state", 1).add("remoteUserId", user));
        if (h)
            h->onFirstRemoteVideoFrame(1, user, 2, type, width, height);
        return;
    }
    if (h)
        h->onFirstLocalVideoFrame(1, type, width, height);
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kVideo);
}

void RyLiveEngineTRTCImpl::onFirstAudioFrame(const char *userId)
{
    remoteStateRecord("onRemoteAudioStateChanged", userId, 2);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteAudioStateChanged(1, text(userId), 2);
}

void RyLiveEngineTRTCImpl::onSendFirstLocalVideoFrame(const trtc::TRTCVideoStreamType streamType)
{
    const int type = static_cast<int>(streamType);
    const int64_t elapsed = m_publishWatch.elapsedMs();
    bool expected = false;
    if (elapsed < 10000 && m_publishSuccess.compare_exchange_strong(expected, true)) {
        RyLogParams r = record("publishSuccess");
        r.add("streamType", type).add("duration", static_cast<long long>(elapsed));
        R(r);
        W(r);
    }
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLocalVideoStateChanged(3, type);
    W(record("onSendFirstLocalVideoFrame"));
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kVideo);
}

void RyLiveEngineTRTCImpl::onSendFirstLocalAudioFrame()
{
    W(record("onSendFirstLocalAudioFrame"));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLocalAudioStateChanged(3);
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kAudio);
}

void RyLiveEngineTRTCImpl::onNetworkQuality(trtc::TRTCQualityInfo localQuality, trtc::TRTCQualityInfo *, uint32_t)
{
    const int q = localQuality.quality;
    const int cls = q == 1 ? 1 : (q == 2 || q == 3) ? 2 : 3;
    const int before = m_networkClass.exchange(cls);
    if (before == cls)
        return;
    R(record("onNetworkTypeChanged").add("preState", before).add("curState", cls));
    if (IRyLiveEngineEventHandler *h = handler()) {
        RyLiveNetworkQuality quality;
        quality.userId = localQuality.userId ? localQuality.userId : "";
        quality.quality = cls;
        h->onNetworkQualityChanged(quality, nullptr, 0);
    }
}

void RyLiveEngineTRTCImpl::connectionChanged(int logState, int state)
{
    RyLogParams r = record("onConnectionStateChanged");
    r.add("preState", loggedState(m_connectionState)).add("curState", logState);
    W(r);
    R(r);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onConnectionStateChanged(state);
    m_connectionState = state;
}

void RyLiveEngineTRTCImpl::onConnectionLost()
{
    connectionChanged(4, 0);
}

void RyLiveEngineTRTCImpl::onTryToReconnect()
{
    connectionChanged(1, 3);
}

void RyLiveEngineTRTCImpl::onConnectionRecovery()
{
    connectionChanged(2, 2);
}

void RyLiveEngineTRTCImpl::onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount,
                                             uint32_t totalVolume)
{
    std::vector<RyLiveVolumeInfo> volumes(userVolumes ? userVolumesCount : 0);
    for (size_t i = 0; i < volumes.size(); ++i) {
        volumes[i].userId = text(userVolumes[i].userId);
        volumes[i].volume = static_cast<int32_t>(userVolumes[i].volume);
    }
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserVoiceVolume(volumes.data(), static_cast<unsigned>(volumes.size()), static_cast<int>(totalVolume));
}

void RyLiveEngineTRTCImpl::onScreenCaptureStarted()
{
    startMuteBypassSender(1);
}

void RyLiveEngineTRTCImpl::startMuteBypassSender(int count)
{
    m_scheduler->after(0, [this, count] { sendMuteBypassRequests(count, 2, 1); });
}

void RyLiveEngineTRTCImpl::sendMuteBypassRequests(int count, int mainMute, int auxMute)
{
    if (count <= 0)
        return;
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::peek())
        cloud->callExperimentalAPI(muteBypassRequest(mainMute, auxMute).c_str());
    if (count > 1)
        m_scheduler->after(delays().muteBypassIntervalMs,
                           [this, count, mainMute, auxMute] { sendMuteBypassRequests(count - 1, mainMute, auxMute); });
}

void RyLiveEngineTRTCImpl::checkPublishTimeout()
{
    if (m_publishSuccess)
        return;
    RyLogParams r = record("publishFail");
    R(r, 5);
    W(r, 5);
}

void RyLiveEngineTRTCImpl::checkPlayTimeout(const std::string &user, uint64_t watchId)
{
    m_playWatches.check(user, watchId, m_remoteStreamType.load());
}

void RyLiveEngineTRTCImpl::onRenderVideoFrame(const char *userId, trtc::TRTCVideoStreamType streamType,
                                              trtc::TRTCVideoFrame *frame)
{
    if (!frame)
        return;
    IRyLiveVideoRenderCallback *callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_renderGuard.mutex());
        auto it = m_renders.find(text(userId));
        if (it == m_renders.end())
            return;
        callback = it->second;
        m_renderGuard.enter();
    }
    RyLiveVideoFrame f = RyTrtcValues::liveFrame(*frame, streamType);
    callback->onRenderVideoFrame(userId ? userId : "", &f);
    m_renderGuard.leave();
}

void RyLiveEngineTRTCImpl::onCapturedAudioFrame(trtc::TRTCAudioFrame *frame)
{
    IRyLiveAudioFrameCallback *callback = m_audio.load();
    if (!frame || !callback)
        return;
    RyLiveAudioFrame f;
    f.format = static_cast<int>(frame->audioFormat);
    f.reserved = 0;
    f.data = frame->data;
    f.length = frame->length;
    f.sampleRate = frame->sampleRate;
    f.channels = frame->channel;
    f.timestamp = frame->timestamp;
    callback->onAudioFrame("", &f);
}

} // namespace RYL
