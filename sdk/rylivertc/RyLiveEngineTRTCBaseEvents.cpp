// TRTC events and frames of the cloud, translated for the caller in the
// same way by the main engine and the sub-engine.

#include "rylivertc/RyLiveEngineTRTCBase.h"

#include "rylivertc/RyRtcBizReporter.h"
#include "rylivertc/RyTrtcValues.h"

#include "rylivertc/RyEngineLog.h"

#include <vector>

namespace RYL {

// Takes the cloud's error to the log first and then to the handler, so the error is recorded even
// when no handler is set.
void RyLiveEngineTRTCBase::onError(int errCode, const char *errMsg, void *)
{
    W(record("error").add("errCode", errCode).add("errMsg", text(errMsg)), 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(errCode, text(errMsg).c_str());
}

void RyLiveEngineTRTCBase::onWarning(int warningCode, const char *warningMsg, void *)
{
    // A warning is logged under the same record name as an error; the EV field and the 4 in place
    // of 5 tell the two apart in the log.
    W(record("error").add("EV", "error").add("errCode", warningCode).add("errMsg", text(warningMsg)), 4);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onWarning(warningCode, text(warningMsg).c_str());
}

void RyLiveEngineTRTCBase::onEnterRoom(int result)
{
    RyLogParams r = record("onJoin");
    // The check uses up an answer, so it must run exactly once per event and before the handler is
    // told. In RyLiveEngineTRTCImpl it takes one owed answer and, if that belonged to a released
    // session, also tries to send the joins held back.
    if (enterAnswerOfEndedSession()) {
        W(r.add("result", result).add("stage", "answer of an ended session"));
        return;
    }
    // Reported before the result is added, so only the log line carries the result.
    report(r);
    r.add("result", result);
    W(r);
    IRyLiveEngineEventHandler *h = handler();
    if (result < 0) {
        // Every refusal is a failed join, and nothing else follows it.
        if (h)
            h->onJoin(result);
        return;
    }
    // The room's work (the status reports' context among it) is in place
    // before the handler hears of the join, so a mute it sends at once is
    // reported.
    roomEntered();
    // Any result of 0 or more counts as joined and its value is dropped: 350 from the cloud
    // reaches the handler as 0.
    if (h)
        h->onJoin(0);
}

void RyLiveEngineTRTCBase::onExitRoom(int)
{
    W(record("onLeave"));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLeave();
}

void RyLiveEngineTRTCBase::onSwitchRole(int, const char *)
{
    W(record("onRoleChanged"));
    // The event does not say which roles are involved, so both come from the engine's own state.
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRoleChanged(previousRole(), currentRole());
}

void RyLiveEngineTRTCBase::onRemoteUserEnterRoom(const char *userId)
{
    W(record("onRemoteUserEnterRoom").add("UID", text(userId)));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserJoined(text(userId).c_str(), 0);
}

void RyLiveEngineTRTCBase::onRemoteUserLeaveRoom(const char *userId, int reason)
{
    // The reason goes to the log only; the handler is given 0 whatever the cloud said.
    W(record("onRemoteUserLeaveRoom").add("UID", text(userId)).add("reason", reason));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserOffline(text(userId).c_str(), 0);
}

// Shared by the availability events and the first audio frame: 1 is available, 0 is gone, 2 is a
// first audio frame. It only writes the record; telling the handler is left to the event that
// calls it.
void RyLiveEngineTRTCBase::remoteStateRecord(const char *event, const char *userId, int state)
{
    note(record(event).add("state", state).add("remoteUserId", text(userId)));
}

void RyLiveEngineTRTCBase::onUserVideoAvailable(const char *userId, bool available)
{
    remoteStateRecord("onRemoteVideoStateChanged", userId, available ? 1 : 0);
    // State and last value run opposite ways: available gives 1 and 0, unavailable gives 0 and 1.
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteVideoStateChanged(available ? 1 : 0, text(userId), available ? 0 : 1);
}

void RyLiveEngineTRTCBase::onUserAudioAvailable(const char *userId, bool available)
{
    // A sub-engine writes audio availability under the video event's name.
    remoteStateRecord(m_sub ? "onRemoteVideoStateChanged" : "onRemoteAudioStateChanged", userId, available ? 1 : 0);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteAudioStateChanged(available ? 1 : 0, text(userId), available ? 0 : 1);
}

void RyLiveEngineTRTCBase::onFirstVideoFrame(const char *userId, const trtc::TRTCVideoStreamType streamType,
                                             const int width, const int height)
{
    const std::string user = text(userId);
    const int type = static_cast<int>(streamType);
    watches().firstFrame(user, type);
    W(record("onFirstVideoFrame").add("UID", user).add("width", width).add("height", height));
    IRyLiveEngineEventHandler *h = handler();
    // An empty user id means the local stream. A remote frame is reported and told here and
    // returns, so the media status at the end is synchronised for a local frame only.
    if (!user.empty()) {
        report(record("onRemoteVideoStateChanged").add("state", 1).add("remoteUserId", user));
        if (h)
            h->onFirstRemoteVideoFrame(1, user, 2, type, width, height);
        return;
    }
    if (h)
        h->onFirstLocalVideoFrame(1, type, width, height);
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kVideo);
}

void RyLiveEngineTRTCBase::onFirstAudioFrame(const char *userId)
{
    // Record and handler differ here: the record has state 2, while the handler gets state 1 with
    // 2 as its last value, which sets a first frame apart from the 1 and 0 of
    // onUserAudioAvailable.
    remoteStateRecord("onRemoteAudioStateChanged", userId, 2);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteAudioStateChanged(1, text(userId), 2);
}

void RyLiveEngineTRTCBase::onSendFirstLocalVideoFrame(const trtc::TRTCVideoStreamType streamType)
{
    const int type = static_cast<int>(streamType);
    // The watches hear of the sent frame whether or not a handler is set.
    watches().publishSent(type);
    // The main engine tells the first frame sent (3, with its stream type);
    // a sub-engine that it is sending (1, 0).
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLocalVideoStateChanged(m_sub ? 1 : 3, m_sub ? 0 : type);
    W(record("onSendFirstLocalVideoFrame"));
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kVideo);
}

void RyLiveEngineTRTCBase::onSendFirstLocalAudioFrame()
{
    // Only the main engine logs the first audio frame sent and tells it.
    if (!m_sub) {
        W(record("onSendFirstLocalAudioFrame"));
        if (IRyLiveEngineEventHandler *h = handler())
            h->onLocalAudioStateChanged(3);
    }
    // Outside the condition on purpose of order: a sub-engine skips the log and the handler but
    // still synchronises the audio status.
    RyRtcBizReporter::getInstance().synMediaStatus(false, RyRtcBizReporter::kAudio);
}

void RyLiveEngineTRTCBase::onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount,
                                             uint32_t totalVolume)
{
    // A null array counts as no users, whatever the count says; the handler is still called, with
    // 0 entries and the total volume. The vector ends with this call, so a handler must copy what
    // it wants to keep.
    std::vector<RyLiveVolumeInfo> volumes(userVolumes ? userVolumesCount : 0);
    for (size_t i = 0; i < volumes.size(); ++i) {
        volumes[i].userId = text(userVolumes[i].userId);
        volumes[i].volume = static_cast<int32_t>(userVolumes[i].volume);
    }
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserVoiceVolume(volumes.data(), static_cast<unsigned>(volumes.size()), static_cast<int>(totalVolume));
}

void RyLiveEngineTRTCBase::onRenderVideoFrame(const char *userId, trtc::TRTCVideoStreamType streamType,
                                              trtc::TRTCVideoFrame *frame)
{
    if (!frame)
        return;
    RyLiveVideoFrame f = RyTrtcValues::liveFrame(*frame, streamType);
    // The user id selects the render. setLocalVideoRenderCallback registers the local one under
    // the empty string.
    callbacks().deliverFrame(userId, f);
}

} // namespace RYL
