// TRTC events of the main room only, the mute-bypass requests and the
// captured audio handed to the caller.

#include "rylivertc/RyLiveEngineTRTCImpl.h"

#include "rylivertc/RyRtcBizReporter.h"
#include "rylivertc/RyTrtcInstance.h"

#include "rylivertc/RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

namespace RYL {

namespace {

// The state as the log writes it: 1 or 3 -> 1, 2 -> 2, else 4.
int loggedState(int state)
{
    return state == 1 || state == 3 ? 1 : state == 2 ? 2 : 4;
}

std::string muteBypassRequest(int mainMute, int auxMute)
{
    // Only integers are put into the text, so nothing needs escaping. For 2 and 1 the data part
    // reads uint32_if_main_mute 2 and uint32_if_aux_mute 1.
    return "{\"api\": \"sendJsonCMD\",\"params\" :{\"jsonParam\": {\"cmd\": \"MuteBypassStreamAudioReq\",\"data\" "
           ":{\"uint32_if_main_mute\":"
           + std::to_string(mainMute) + ", \"uint32_if_aux_mute\":" + std::to_string(auxMute) + "}} }}";
}

} // namespace

void RyLiveEngineTRTCImpl::roomEntered()
{
    // Ten requests, the first without delay and the others one interval apart: at the default 300
    // ms the last is due about 2.7 seconds after the first.
    startMuteBypassSender(10);
    RyRtcBizReporter::getInstance().setContext(initRecord().biz);
}

void RyLiveEngineTRTCImpl::onUserSubStreamAvailable(const char *userId, bool available)
{
    IRyLiveEngineEventHandler *h = handler();
    if (available && !h) {
        W(record("onRemoteSubVideoStateChanged"));
        return;
    }
    remoteStateRecord("onRemoteSubVideoStateChanged", userId, available ? 1 : 0);
    // Sub-stream changes use the same handler method as the main video; the last value, 4 or 5
    // instead of 0 or 1, is what tells them apart.
    if (h)
        h->onRemoteVideoStateChanged(available ? 1 : 0, text(userId), available ? 4 : 5);
}

void RyLiveEngineTRTCImpl::onNetworkQuality(trtc::TRTCQualityInfo localQuality, trtc::TRTCQualityInfo *, uint32_t)
{
    const int q = localQuality.quality;
    // Quality 1 is class 1, 2 and 3 are class 2, and everything else, 0 included, is class 3. A
    // move from 2 to 3 therefore stays in class 2 and is not told.
    const int cls = q == 1 ? 1 : (q == 2 || q == 3) ? 2 : 3;
    // The exchange stores the new class and fetches the old one in one step, so a change is told
    // once. The class starts at 3, so a first reading in class 3 is silent.
    const int before = m_networkClass.exchange(cls);
    if (before == cls)
        return;
    R(record("onNetworkTypeChanged").add("preState", before).add("curState", cls));
    if (IRyLiveEngineEventHandler *h = handler()) {
        RyLiveNetworkQuality quality;
        quality.userId = localQuality.userId ? localQuality.userId : "";
        // The handler gets the class, not the cloud's raw quality, and no remote entries.
        quality.quality = cls;
        h->onNetworkQualityChanged(quality, nullptr, 0);
    }
}

void RyLiveEngineTRTCImpl::connectionChanged(int logState, int state)
{
    RyLogParams r = record("onConnectionStateChanged");
    // loggedState puts the stored state on the scale of logState: 3 becomes 1, 2 stays 2, 0
    // becomes 4. A reconnect after a loss thus logs 4 to 1, while the handler is told 3. The
    // stored state must be replaced only after this line has read it.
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

void RyLiveEngineTRTCImpl::onScreenCaptureStarted()
{
    startMuteBypassSender(1);
}

void RyLiveEngineTRTCImpl::startMuteBypassSender(int count)
{
    // The scheduler sends even the first request, not the TRTC event that asked for it. The work
    // holds this, so the destructor has to end delayed work before the members go.
    runLater(0, [this, count] { sendMuteBypassRequests(count, 2, 1); });
}

void RyLiveEngineTRTCImpl::sendMuteBypassRequests(int count, int mainMute, int auxMute)
{
    if (count <= 0)
        return;
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::peek())
        cloud->callExperimentalAPI(muteBypassRequest(mainMute, auxMute).c_str());
    // Each round schedules the next with one less: 10 leads to 9 and so on, and 1 schedules
    // nothing. A round without a cloud sends nothing but still counts.
    if (count > 1)
        runLater(delays().muteBypassIntervalMs,
                 [this, count, mainMute, auxMute] { sendMuteBypassRequests(count - 1, mainMute, auxMute); });
}

void RyLiveEngineTRTCImpl::onCapturedAudioFrame(trtc::TRTCAudioFrame *frame)
{
    if (!frame)
        return;
    RyLiveAudioFrame f;
    f.format = static_cast<int>(frame->audioFormat);
    f.reserved = 0;
    f.data = frame->data;
    f.length = frame->length;
    f.sampleRate = frame->sampleRate;
    f.channels = frame->channel;
    f.timestamp = frame->timestamp;
    callbacks().deliverAudio(f);
}

} // namespace RYL
