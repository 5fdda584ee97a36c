// The Agora engine's notices, screen sharing, and the operations that only
// log or pass a value on.

#include "rylivertc/RyLiveEngineAgoraImpl.h"

#include "rylivertc/RyAgoraContext.h"
#include "rylivertc/RyAgoraEventRelay.h"
#include "rylivertc/RyAgoraUserIds.h"
#include "rylivertc/RyEngineLog.h"

namespace RYL {

// The handler is fetched anew for each notice, so after release() has cleared it the engine's
// notices are dropped without harm.
void RyLiveEngineAgoraImpl::onWarning(int code, const char *message)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onWarning(code, message);
}

void RyLiveEngineAgoraImpl::onError(int code, const char *message)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(code, message);
}

void RyLiveEngineAgoraImpl::onChannelJoined(const char *, agora::rtc::UserId, int)
{
    // The third value is the time the join took, not a result: joined is 0.
    if (IRyLiveEngineEventHandler *h = handler())
        h->onJoin(0);
}

void RyLiveEngineAgoraImpl::onChannelLeft(int)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLeave();
}

// The engine's role numbers go to the log alone. The handler is given the roles kept by the base
// class, which setRole updates before it asks the engine.
void RyLiveEngineAgoraImpl::onRoleChanged(int oldRole, int newRole)
{
    RyLogParams r = record("onRoleChanged");
    r.add("oldrole", oldRole).add("newrole", newRole);
    W(r);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRoleChanged(previousRole(), currentRole());
}

void RyLiveEngineAgoraImpl::onUserJoined(agora::rtc::UserId uid, int elapsedMs)
{
    RyAgoraEventRelay::userJoined(handler(), shareUserId(), uid, elapsedMs);
}

void RyLiveEngineAgoraImpl::onUserOffline(agora::rtc::UserId uid, int reason)
{
    RyAgoraEventRelay::userOffline(handler(), shareUserId(), uid, reason);
}

// Reports the joined user's own sending quality and drops notices about other ids; the receiving
// quality is ignored. The remote list is passed as null with a count of 0, so a handler must not
// read it.
void RyLiveEngineAgoraImpl::onNetworkQuality(agora::rtc::UserId uid, int sendQuality, int)
{
    if (std::to_string(uid) != ownUserId())
        return;
    RyLiveNetworkQuality local;
    local.userId = "";
    // Narrows the engine's scale to three steps: 1 and 2 give 1, 3 gives 2, and the rest give 3,
    // including 0. A sending quality of 4 is thus reported as 3.
    local.quality = sendQuality == 1 || sendQuality == 2 ? 1 : sendQuality == 3 ? 2 : 3;
    if (IRyLiveEngineEventHandler *h = handler())
        h->onNetworkQualityChanged(local, nullptr, 0);
}

void RyLiveEngineAgoraImpl::onSpeakerVolumes(const agora::rtc::SpeakerVolume *speakers, unsigned int count,
                                             int totalVolume)
{
    RyAgoraEventRelay::speakerVolumes(handler(), speakers, count, totalVolume);
}

// Announces a remote picture only for ordinary users. The screen share's own id, sub stream ids
// and ids of three digits or fewer are skipped: 42 is dropped, while 12345 is reported with state
// 1 and reason 2.
void RyLiveEngineAgoraImpl::onRemoteDecodingStarted(agora::rtc::UserId uid, int, int, int)
{
    const std::string id = std::to_string(uid);
    if (id == shareUserId() || id.size() <= 3 || RyAgoraUserIds::isSubStreamId(id))
        return;
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteVideoStateChanged(1, id, 2);
}

// Engine state 1 is not passed on. Of the others, 0 stays 0, 2 becomes 1 and the rest become 2, so
// a handler told 1 is hearing of engine state 2.
void RyLiveEngineAgoraImpl::onLocalVideoStateChanged(int state, int)
{
    IRyLiveEngineEventHandler *h = handler();
    if (!h || state == 1)
        return;
    h->onLocalVideoStateChanged(state == 0 ? 0 : state == 2 ? 1 : 2, 0);
}

// Folds the engine's states into three: 1 and 2 are running (1), 0 and 3 are stopped (0), and
// others give 2. The last argument tells main and sub streams apart.
void RyLiveEngineAgoraImpl::onRemoteVideoStateChanged(agora::rtc::UserId uid, int state, int, int)
{
    const std::string id = std::to_string(uid);
    if (id == shareUserId())
        return;
    IRyLiveEngineEventHandler *h = handler();
    if (!h)
        return;
    const bool running = state == 1 || state == 2;
    const bool stopped = state == 0 || state == 3;
    // A sub stream is reported under its owner's id, because the handler does not know the derived
    // one. It uses 4 and 5 where a main stream uses 0 and 1: state 3 gives 0, the owner and 5
    // here, but 0, the id and 1 below.
    if (RyAgoraUserIds::isSubStreamId(id)) {
        h->onRemoteVideoStateChanged(running ? 1 : stopped ? 0 : 2, RyAgoraUserIds::ownerId(id), running ? 4 : 5);
        return;
    }
    h->onRemoteVideoStateChanged(running ? 1 : stopped ? 0 : 2, id, running ? 0 : 1);
}

// Both sizes are ignored; the capture channel decides on its own what to list.
IRyScreenCaptureSourceList *RyLiveEngineAgoraImpl::getScreenCaptureSources(const SIZE &, const SIZE &)
{
    return m_captureChannel.getScreenCaptureSources();
}

void RyLiveEngineAgoraImpl::selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &captureRect,
                                                      RyScreenCaptureProperty property)
{
    m_captureChannel.selectScreenCaptureTarget(source, captureRect, property);
}

// The share joins with the identity kept in the join record, so join must have stored one first.
// The engine pointer may be null and is handed on unchecked.
void RyLiveEngineAgoraImpl::startScreenCapture(HWND window)
{
    m_captureChannel.startScreenCapture(RyAgoraContext::getInstance().engine(), window, joinRecord().captureChannel);
}

// Pausing is not carried out: each call reports the same fixed error through the capture channel,
// whether or not an engine exists. The number in the text equals kNoEngine.
void RyLiveEngineAgoraImpl::pauseScreenCapture()
{
    m_captureChannel.reportError(-10801, "Start publish failed:-100000000");
}

void RyLiveEngineAgoraImpl::resumeScreenCapture()
{
    m_captureChannel.reportError(-10801, "Start publish failed:-100000000");
}

void RyLiveEngineAgoraImpl::stopScreenCapture()
{
    m_captureChannel.stopScreenCapture();
}

void RyLiveEngineAgoraImpl::setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config)
{
    m_captureChannel.setSubVideoEncoderParam(config);
}

// The argument is ignored; the engine is asked for loopback without a device name.
void RyLiveEngineAgoraImpl::startSystemAudioLoopback(const char *)
{
    loopbackRecording("startSystemAudioLoopback", true);
}

void RyLiveEngineAgoraImpl::stopSystemAudioLoopback()
{
    loopbackRecording("stopSystemAudioLoopback", false);
}

// Any result but 0 counts as a failure here, unlike failBelowZero, which accepts positive ones.
// Failures, a missing engine included, reach the log but not the event handler.
void RyLiveEngineAgoraImpl::loopbackRecording(const char *event, bool on)
{
    RyLogParams r = record(event);
    R(r);
    agora::rtc::IRtcEngine *engine = RyAgoraContext::getInstance().engine();
    if (!engine) {
        r.add("reason", "engine=null");
        W(r);
        return;
    }
    const int result = engine->setLoopbackRecording(on, nullptr);
    if (result != 0) {
        r.add("errCode", result);
        W(r);
    }
}

// The volume is logged and refused; it does not reach the engine.
void RyLiveEngineAgoraImpl::setSystemAudioLoopbackVolume(int volume)
{
    RyLogParams r = record("setSystemAudioLoopbackVolume");
    r.add("volume", volume);
    refuseUnsupported(r);
}

// Only the image path is taken from the mark. The engine's structure points into the mark's
// string, so it is valid just for this call. Without an engine nothing happens.
void RyLiveEngineAgoraImpl::setWaterMark(const RyLiveWaterMark &mark)
{
    if (agora::rtc::IRtcEngine *engine = RyAgoraContext::getInstance().engine()) {
        agora::rtc::WatermarkImage image;
        image.path = mark.imagePath.c_str();
        engine->setWatermark(&image);
    }
}

// Only the switch goes to the engine; the encoder settings appear in the log record alone.
void RyLiveEngineAgoraImpl::enableSmallVideoStream(bool enable, const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = smallStreamRecord(enable, config);
    if (agora::rtc::IRtcEngine *engine = RyAgoraContext::getInstance().engine())
        r.add("result", engine->setDualStreamMode(enable));
    else
        r.add("reason", "engine=null");
    W(r);
}

void RyLiveEngineAgoraImpl::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    RyLogParams r = record("setupRemoteVideoStreamType");
    r.add("UID", userId).add("streamtype", streamType);
    W(r);
    RyAgoraContext::getInstance().setRemoteVideoStreamType(userId, streamType, 0);
}

void RyLiveEngineAgoraImpl::muteRemoteAudioStream(const char *userId, bool mute)
{
    muteRemote("muteRemoteAudioStream", userId, false, mute);
}

void RyLiveEngineAgoraImpl::muteRemoteVideoStream(const char *userId, bool mute)
{
    muteRemote("muteRemoteVideoStream", userId, true, mute);
}

// Shared by both public calls, with the flag choosing video or audio. An empty or null id is
// logged and goes no further. The engine's result is written to the log, and no error is raised to
// the handler.
void RyLiveEngineAgoraImpl::muteRemote(const char *event, const char *userId, bool video, bool mute)
{
    RyLogParams r = record(event);
    r.add("remoteUserId", userId).add("mute", mute);
    R(r);
    if (!userId || !*userId)
        return;
    if (agora::rtc::IRtcEngine *engine = RyAgoraContext::getInstance().engine()) {
        const auto uid = static_cast<agora::rtc::UserId>(RyAgoraUserIds::number(userId));
        r.add("result", video ? engine->muteRemoteVideoStream(uid, mute) : engine->muteRemoteAudioStream(uid, mute));
    } else {
        r.add("reason", "engine=null");
    }
    W(r);
}

void RyLiveEngineAgoraImpl::muteRemoteAllAudioStream(bool mute)
{
    // The flag picks the kind as in muteRemote: false for audio, true for video.
    RyAgoraContext::getInstance().muteAllRemoteStreams(record("muteRemoteAllAudioStream"), false, mute);
}

void RyLiveEngineAgoraImpl::muteRemoteAllVideoStream(bool mute)
{
    RyAgoraContext::getInstance().muteAllRemoteStreams(record("muteRemoteAllVideoStream"), true, mute);
}

void RyLiveEngineAgoraImpl::setLocalViewMirror(bool mirror)
{
    RyLogParams r = record("setLocalViewMirror");
    r.add("mirror", mirror).add("stage", "not support");
    W(r);
    // Sends 1 for mirrored and 2 for not mirrored, so 0 is not used.
    if (agora::rtc::IRtcEngine *engine = RyAgoraContext::getInstance().engine())
        engine->setLocalMirrorMode(mirror ? 1 : 2);
}

// Has no effect on the encoder: setVideoEncoderConfiguration sends mirror 0 regardless.
void RyLiveEngineAgoraImpl::setVideoEncoderMirror(bool mirror)
{
    RyLogParams r = record("setVideoEncoderMirror");
    r.add("mirror", mirror).add("stage", "not support");
    W(r);
}

} // namespace RYL
