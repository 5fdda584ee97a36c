/*
 * Drives live rooms through the Agora engine object held by the shared context. Each operation
 * logs itself, fetches the engine, makes the call and turns a negative result into an error for
 * the event handler. The expected order is init, then join, then roles and streams, then leave and
 * release. Remote windows are first stored by user id and reach the engine only when that user's
 * view is started; sub streams use the same path under a derived id. The preview flag links
 * startPreview with leaving and unpublishing.
 */
#include "rylivertc/RyLiveEngineAgoraImpl.h"

#include "rylivertc/RyAgoraContext.h"
#include "rylivertc/RyAgoraUserIds.h"
#include "rylivertc/RyEngineLog.h"

#include <algorithm>
#include <cstring>

namespace RYL {

namespace {

// The result of an operation that found no engine object.
constexpr int kNoEngine = -100000000;

// Fetched at each use and not cached, since release() unbinds the context. The result may be null,
// so callers must check it.
agora::rtc::IRtcEngine *engineObject()
{
    return RyAgoraContext::getInstance().engine();
}

agora::rtc::UserId numericUser(const std::string &userId)
{
    return static_cast<agora::rtc::UserId>(RyAgoraUserIds::number(userId));
}

} // namespace

RyLiveEngineAgoraImpl::RyLiveEngineAgoraImpl()
    : RyLiveEngineBase("ARTC", true, nullptr)
{
    setInitialState(2, 0);
}

RyLiveEngineAgoraImpl::~RyLiveEngineAgoraImpl() = default;

// Rounds to the rates the engine is given, testing from the top so that the first match wins: 24
// stays 24, 25 becomes 30, 16 becomes 24 and 12 becomes 15. The result can be higher than
// requested. Anything below 2, negatives included, gives 1.
int RyLiveEngineAgoraImpl::frameRate(int wanted)
{
    if (wanted >= 61)
        return 60;
    if (wanted >= 25)
        return 30;
    if (wanted >= 16)
        return 24;
    if (wanted >= 11)
        return 15;
    if (wanted >= 8)
        return 10;
    if (wanted >= 2)
        return 7;
    return 1;
}

std::string RyLiveEngineAgoraImpl::ownUserId() const
{
    return joinRecord().userId;
}

std::string RyLiveEngineAgoraImpl::shareUserId() const
{
    return joinRecord().captureChannel.uid;
}

// Null means either that no window is stored for the user or that the stored one is null.
HWND RyLiveEngineAgoraImpl::remoteWindow(const std::string &userId) const
{
    HWND window = nullptr;
    remoteView(userId, window);
    return window;
}

// The log entry comes first, so an error leaves a trace even when no handler is set.
void RyLiveEngineAgoraImpl::reportError(int code, const std::string &message)
{
    RyLogParams r = record("error");
    r.add("errCode", code).add("errMsg", message);
    W(r, 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(code, message.c_str());
}

// Adds the result to the text and reports it; 0 and positive results pass silently. kNoEngine is
// negative, so a call without an engine is reported too, for instance as "Leave channel
// failed:-100000000".
void RyLiveEngineAgoraImpl::failBelowZero(int result, int code, const char *text)
{
    if (result < 0)
        reportError(code, text + std::to_string(result));
}

// Returns 0, -10102 for an empty app id or -10100 when the engine fails. In the last case the
// handler receives the engine's own result: with no engine it hears -100000000 while the caller
// gets -10100. The empty id is refused before anything is stored, so the handler is not called for
// it.
int RyLiveEngineAgoraImpl::init(const RyLiveInitContext &context)
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "ARTC").add("EV", "init").add("channelId", "");
    if (context.appId.empty()) {
        RyLogParams error;
        error.add("MOD", "liveEngine")
            .add("type", "ARTC")
            .add("EV", "error")
            .add("channelId", "")
            .add("errCode", -10102)
            .add("errMsg", "appId is empty")
            .add("errType", "init");
        W(error, 5);
        R(error, 5);
        return -10102;
    }
    setInitRecord(context);
    // Set before the engine starts, so that a failure below already reaches it. A null handler
    // leaves an earlier one in place.
    if (context.eventHandler)
        setHandler(context.eventHandler);
    int result = kNoEngine;
    if (agora::rtc::IRtcEngine *engine = engineObject()) {
        agora::rtc::EngineContext initialisation;
        // Notices come straight to this object, so it must outlive the engine's use of it.
        initialisation.eventHandler = this;
        initialisation.appId = context.appId.c_str();
        result = engine->initialize(initialisation);
    }
    if (result >= 0) {
        r.add("appId", context.appId);
        note(r);
        return 0;
    }
    reportError(result, "Init agora failed");
    return -10100;
}

// The capture channel gets the handler separately, so both must be updated together or screen
// sharing would keep reporting to the old one.
void RyLiveEngineAgoraImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    RyLogParams r = record("registerEventHandle");
    W(r);
    setHandler(handler);
    m_captureChannel.init(handler);
    r.add("stage", "end");
    W(r);
}

// Refuses a join with an empty token, room or user, and, when an engine exists, one with a
// non-numeric user. Without an engine a complete request is still recorded, and the method then
// ends without an error.
void RyLiveEngineAgoraImpl::join(const RyLiveJoinContext &context)
{
    const bool valid = !context.token.empty() && !context.roomId.empty() && !context.userId.empty();
    // The engine object knows numeric users only; another id would join as
    // someone else.
    const bool numeric = RyAgoraUserIds::isNumber(context.userId);
    if (!valid || (!numeric && engineObject())) {
        refuseJoin();
        return;
    }
    // Stored before the engine joins, because its notices are matched against the own and share
    // ids from this record and may arrive before joinChannel returns.
    setJoinRecord(context);
    agora::rtc::IRtcEngine *engine = engineObject();
    if (!engine)
        return;
    RyLogParams r = record("join");
    note(r);
    const int result = engine->joinChannel(context.token.c_str(), context.roomId.c_str(), nullptr,
                                           numericUser(context.userId));
    if (result < 0) {
        RyLogParams fail = record("joinFail");
        fail.add("errCode", -10203).add("result", result);
        W(fail, 5);
        R(fail, 5);
        reportError(-10203, "Join channel failed :" + std::to_string(result));
    }
}

// The main channel is left first, then the capture channel, and a running preview is stopped.
// Without an engine none of these happen, the preview flag keeps its value and -10301 is reported.
void RyLiveEngineAgoraImpl::leave()
{
    RyLogParams r = record("leave");
    note(r);
    int result = kNoEngine;
    if (agora::rtc::IRtcEngine *engine = engineObject()) {
        result = engine->leaveChannel();
        m_captureChannel.leave();
        if (m_previewOn)
            stopPreview();
    }
    failBelowZero(result, -10301, "Leave channel failed:");
}

// Clears the handler first so that later notices go nowhere. The capture channel is released
// before the context is unbound, since it works with that engine. The preview flag is just reset,
// without a call to the engine.
int RyLiveEngineAgoraImpl::release()
{
    m_localWindow = nullptr;
    setHandler(nullptr);
    m_captureChannel.release();
    RyAgoraContext::getInstance().unbind();
    m_previewOn = false;
    return 0;
}

// The new role is recorded before the engine is asked, so onRoleChanged already finds it. Role 1
// goes to the engine as 1 and any other as 2. If the engine refuses, -10401 is reported and the
// recorded role stays.
void RyLiveEngineAgoraImpl::setRole(int role)
{
    changeRole(role);
    RyLogParams r = record("setRole");
    r.add("oldRole", previousRole()).add("newRole", role);
    W(r);
    int result = kNoEngine;
    if (agora::rtc::IRtcEngine *engine = engineObject())
        result = engine->setClientRole(role == 1 ? 1 : 2);
    failBelowZero(result, -10401, "Set role failed:");
}

// Any profile but 0 is sent as 1.
void RyLiveEngineAgoraImpl::setProfile(int profile)
{
    setProfileValue(profile);
    RyLogParams r = record("setProfile");
    r.add("profile", profile);
    W(r);
    int result = kNoEngine;
    if (agora::rtc::IRtcEngine *engine = engineObject())
        result = engine->setChannelProfile(profile != 0 ? 1 : 0);
    failBelowZero(result, -10501, "Set profile failed:");
}

void RyLiveEngineAgoraImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = encoderRecord(config);
    R(r);
    int result = kNoEngine;
    if (agora::rtc::IRtcEngine *engine = engineObject()) {
        agora::rtc::VideoEncoderConfiguration wanted;
        wanted.width = config.width;
        wanted.height = config.height;
        // The one value that is adjusted on the way; size and bitrates are passed exactly as
        // given.
        wanted.frameRate = frameRate(config.frameRate);
        wanted.minFrameRate = -1;
        wanted.bitrate = config.bitrate;
        wanted.minBitrate = config.minBitrate;
        wanted.orientation = 0;
        wanted.degradation = 0;
        wanted.mirror = 0;
        result = engine->setVideoEncoderConfiguration(wanted);
    }
    if (result < 0) {
        r.add("stage", "end").add("result", "resoluion_not_supported");
        W(r);
    }
    failBelowZero(result, -10601, "Set video encoder configuration failed:");
}

void RyLiveEngineAgoraImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config)
{
    RyLogParams r = record("setAudioEncoderConfiguration");
    r.add("bitrate", config.bitrate).add("volume", config.volume);
    note(r);
    int result = kNoEngine;
    if (agora::rtc::IRtcEngine *engine = engineObject())
        result = engine->setAudioProfile(config.bitrate, config.volume);
    if (result < 0) {
        r.add("stage", "end").add("result", "resoluion_not_supported");
        W(r);
    }
    failBelowZero(result, -10602, "Set audio encoder configuration failed:");
}

void RyLiveEngineAgoraImpl::setupLocalVideoHwnd(HWND window)
{
    RyLogParams r = record("setupLocalVideoHwnd");
    r.add("windowId", window ? "1" : "0");
    W(r);
    // Kept even when there is no engine to hand the window to.
    m_localWindow = window;
    int result = kNoEngine;
    if (agora::rtc::IRtcEngine *engine = engineObject()) {
        agora::rtc::VideoCanvas canvas;
        canvas.view = window;
        canvas.renderMode = 2;
        // The room id is cut to the field and always terminated.
        const std::string room = channelId();
        // One byte is held back for the terminator, so a longer room id cannot run past the field.
        const size_t length = std::min(room.size(), sizeof canvas.channelId - 1);
        std::memcpy(canvas.channelId, room.data(), length);
        canvas.channelId[length] = '\0';
        canvas.uid = 0;
        result = engine->setupLocalView(canvas);
    }
    failBelowZero(result, -10701, "Set up local video failed :");
}

// Only stores the window; the engine does not see it until startRemoteView. This call must
// therefore come first, and a window changed later needs another start.
void RyLiveEngineAgoraImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    RyLogParams r = record("setupRemoteVideoView");
    r.add("remoteUserId", userId);
    R(r);
    if (userId && *userId)
        setRemoteView(userId, window);
}

// Stored under the derived id, so a user's main picture and shared screen can have separate
// windows. Ids of three characters or fewer are logged and ignored.
void RyLiveEngineAgoraImpl::setupRemoteSubStreamView(const char *userId, HWND window)
{
    RyLogParams r = record("setupRemoteSubStreamView");
    r.add("remoteUserId", userId);
    R(r);
    r.add("windowId", window ? "1" : "0");
    W(r);
    const std::string id = text(userId);
    if (id.size() > 3)
        setRemoteView(RyAgoraUserIds::subStreamId(id), window);
}

// The two numbers are ignored. 0 is returned even without an engine, in which case the callback is
// not registered.
int RyLiveEngineAgoraImpl::setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *callback)
{
    W(record("setLocalVideoRenderCallback"));
    if (engineObject())
        RyAgoraContext::getInstance().frameObserver().addRenderCallback(std::string(), 0, callback);
    return 0;
}

int RyLiveEngineAgoraImpl::setRemoteVideoRenderCallback(const char *userId, int, int,
                                                        IRyLiveVideoRenderCallback *callback)
{
    RyLogParams r = record("setRemoteVideoRenderCallback");
    r.add("remoteUserId", userId);
    W(r);
    if (engineObject())
        RyAgoraContext::getInstance().frameObserver().addRenderCallback(text(userId), 0, callback);
    return 0;
}

// The flag is set with or without an engine. It records that a preview is wanted, and leave and
// unpublish act on it.
void RyLiveEngineAgoraImpl::startPreview()
{
    RyLogParams r = record("startPreview");
    note(r);
    if (agora::rtc::IRtcEngine *engine = engineObject())
        engine->startPreview();
    m_previewOn = true;
}

void RyLiveEngineAgoraImpl::stopPreview()
{
    RyLogParams r = record("stopPreview");
    note(r);
    if (agora::rtc::IRtcEngine *engine = engineObject())
        engine->stopPreview();
    m_previewOn = false;
}

// A null window detaches the user's picture, which is how stopRemoteView uses it.
int RyLiveEngineAgoraImpl::setupRemote(const std::string &userId, HWND window)
{
    agora::rtc::IRtcEngine *engine = engineObject();
    if (!engine)
        return kNoEngine;
    agora::rtc::VideoCanvas canvas;
    canvas.view = window;
    canvas.renderMode = 1;
    canvas.uid = numericUser(userId);
    return engine->setupRemoteView(canvas);
}

// Needs a window stored beforehand. Without one the user is taken to draw the frames himself: this
// is logged, and reported as -10702 only if the caller asks. The record is the caller's, so the
// entry carries its event name.
void RyLiveEngineAgoraImpl::startRemote(const std::string &userId, const char *failureText, bool reportMissingWindow,
                                        RyLogParams &r)
{
    HWND window = nullptr;
    if (!remoteView(userId, window)) {
        r.add("renderModel", "selfrender");
        W(r);
        if (reportMissingWindow)
            reportError(-10702, "Setup remote video failed:-100000");
        return;
    }
    const int result = setupRemote(userId, window);
    // The stream is unmuted only after its window is attached; if attaching fails, its mute state
    // is left alone.
    if (result >= 0) {
        if (agora::rtc::IRtcEngine *engine = engineObject())
            engine->muteRemoteVideoStream(numericUser(userId), false);
    }
    failBelowZero(result, -10702, failureText);
}

void RyLiveEngineAgoraImpl::startRemoteView(const char *userId)
{
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", userId);
    R(r);
    if (!userId || !*userId)
        return;
    startRemote(userId, "Setup remote video failed:", true, r);
}

// Mutes the stream first, even for a user with no stored window, and then detaches and forgets the
// window. Showing the user again therefore takes a new setupRemoteVideoView before
// startRemoteView. Without an engine the stored window is kept and -10702 is reported.
void RyLiveEngineAgoraImpl::stopRemoteView(const char *userId)
{
    RyLogParams r = record("stopRemoteView");
    r.add("remoteUserId", userId);
    note(r);
    const std::string id = text(userId);
    agora::rtc::IRtcEngine *engine = engineObject();
    if (engine)
        engine->muteRemoteVideoStream(numericUser(id), true);
    HWND window = nullptr;
    if (!remoteView(id, window))
        return;
    int result = kNoEngine;
    if (engine) {
        result = setupRemote(id, nullptr);
        eraseRemoteView(id);
    }
    failBelowZero(result, -10702, "stop remote video failed:");
}

// Follows the main stream's path under the derived id, but a missing window is only logged, not
// raised as an error.
void RyLiveEngineAgoraImpl::startRemoteSubStreamView(const char *userId)
{
    const std::string id = text(userId);
    if (id.size() <= 3)
        return;
    RyLogParams r = record("startRemoteSubStreamView");
    r.add("remoteUserId", id);
    note(r);
    startRemote(RyAgoraUserIds::subStreamId(id), "Setup remote video failed:", false, r);
}

void RyLiveEngineAgoraImpl::stopRemoteSubStreamView(const char *userId)
{
    RyLogParams r = record("stopRemoteSubStreamView");
    r.add("remoteUserId", userId);
    note(r);
    const std::string id = text(userId);
    // The derived id passes through the main stream's stop, so its mute, detach and erase steps
    // apply to the sub stream alone.
    if (id.size() > 3)
        stopRemoteView(RyAgoraUserIds::subStreamId(id).c_str());
}

// Publishing is just a change to role 1, and a failure is reported as a role error, -10401.
void RyLiveEngineAgoraImpl::publish()
{
    RyLogParams r = record("publish");
    note(r);
    setRole(1);
}

// Goes back to role 2, then asks for the preview again if it was on, so that the local picture
// continues after the role change.
void RyLiveEngineAgoraImpl::unpublish()
{
    RyLogParams r = record("unpublish");
    note(r);
    setRole(2);
    RyLogParams second;
    second.add("MOD", "liveEngine").add("EV", "unpublish");
    W(second);
    R(second);
    if (m_previewOn)
        startPreview();
}

void RyLiveEngineAgoraImpl::enableLocalVideo(bool enable)
{
    RyLogParams r = record("enableLocalVideo");
    r.add("enable", enable);
    refuseUnsupported(r);
    if (agora::rtc::IRtcEngine *engine = engineObject())
        engine->enableLocalVideo(enable);
}

void RyLiveEngineAgoraImpl::enableLocalAudio(bool enable)
{
    RyLogParams r = record("enableLocalAudio");
    r.add("enable", enable);
    note(r);
    // The engine's result is not examined here or in the two mute calls below, so a refusal is not
    // reported.
    if (agora::rtc::IRtcEngine *engine = engineObject())
        engine->enableLocalAudio(enable);
}

void RyLiveEngineAgoraImpl::muteLocalVideoStream(bool mute)
{
    RyLogParams r = record("muteLocalVideoStream");
    r.add("mute", mute);
    note(r);
    if (agora::rtc::IRtcEngine *engine = engineObject())
        engine->muteLocalVideoStream(mute);
}

void RyLiveEngineAgoraImpl::muteLocalAudioStream(bool mute)
{
    RyLogParams r = record("muteLocalAudioStream");
    r.add("mute", mute);
    note(r);
    if (agora::rtc::IRtcEngine *engine = engineObject())
        engine->muteLocalAudioStream(mute);
}

void RyLiveEngineAgoraImpl::enableAudioVolumeEvaluation(int intervalMs)
{
    RyLogParams r = record("enableAudioVolumeEvaluation");
    r.add("interval", intervalMs);
    W(r);
    // The measured volumes come back through onSpeakerVolumes.
    if (agora::rtc::IRtcEngine *engine = engineObject())
        engine->setVolumeIndication(intervalMs, 3, false);
}

// The settings are not kept: without an engine they are only logged, with the reason, and the call
// must be repeated once an engine exists.
void RyLiveEngineAgoraImpl::setLogConfiguration(RyLiveLogConfig config)
{
    RyLogParams r = record("setLogConfiguration");
    r.add("logDir", config.logDir);
    W(r);
    if (agora::rtc::IRtcEngine *engine = engineObject()) {
        engine->setLogFile(config.logDir.c_str());
        engine->setLogOption(config.reserved);
        return;
    }
    r.add("reason", "engine=null");
    W(r);
}

} // namespace RYL
