/*
 * A sub-engine that keeps its settings and answers its caller, but joins no channel itself. Calls
 * to join, leave, change role or publish are logged and end in an error event to the handler, and
 * many others are just logged as not supported. RyAgoraContext holds the engine object shared
 * here; it serves the remote render callbacks, the stream type and the muting of all remote
 * streams. Channel events arriving in the on... methods are translated and passed to the handler.
 * That handler comes from init or registerEventHandle, and without one the error events are
 * dropped.
 */
#include "rylivertc/RyLiveSubEngineAgoraImpl.h"

#include "rylivertc/RyAgoraContext.h"
#include "rylivertc/RyAgoraEventRelay.h"
#include "rylivertc/RyAgoraUserIds.h"
#include "rylivertc/RyEngineLog.h"

namespace RYL {

namespace {

// The text after each failure: the result without an engine object.
const char *const kNoEngine = "-100000000";

// Asked anew at each use, because the context owns the engine and may have none; callers test for
// null.
agora::rtc::IRtcEngine *engineObject()
{
    return RyAgoraContext::getInstance().engine();
}

} // namespace

RyLiveSubEngineAgoraImpl::RyLiveSubEngineAgoraImpl()
    : RyLiveEngineBase("ARTC", true, nullptr)
{
    setInitialState(0, 0);
}

RyLiveSubEngineAgoraImpl::~RyLiveSubEngineAgoraImpl() = default;

RyLogParams RyLiveSubEngineAgoraImpl::shortRecord(const char *event)
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("EV", event);
    return r;
}

// Read from the join record at each user event, so a new join takes effect with the next event.
std::string RyLiveSubEngineAgoraImpl::shareUserId() const
{
    return joinRecord().captureChannel.uid;
}

// The handler is fetched once, so the pointer tested is the pointer called. With none set, the
// error is dropped.
void RyLiveSubEngineAgoraImpl::reportError(int code, const std::string &message)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(code, message.c_str());
}

// An empty app id is refused before the context or its handler is stored, so a refused call does
// not replace earlier settings here.
int RyLiveSubEngineAgoraImpl::init(const RyLiveInitContext &context)
{
    RyLogParams r = record("init");
    if (refuseEmptyAppId(context))
        return -10102;
    setInitRecord(context);
    // A context without a handler keeps the one registered before; registerEventHandle or release
    // can clear it.
    if (context.eventHandler)
        setHandler(context.eventHandler);
    r.add("appId", context.appId);
    note(r);
    return 0;
}

// Replaces the handler whatever it was. Null is accepted and silences the error events.
void RyLiveSubEngineAgoraImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    setHandler(handler);
    RyLogParams r = shortRecord("init");
    r.add("stage", "end").add("reason", "context.appId empty");
    W(r);
}

// Checks and stores the context, then reports the join as failed when there is an engine object.
// The token, room id and user id must all be non-empty.
void RyLiveSubEngineAgoraImpl::join(const RyLiveJoinContext &context)
{
    if (context.token.empty() || context.roomId.empty() || context.userId.empty()) {
        refuseJoin();
        return;
    }
    // Stored before the engine is looked at, so shareUserId() and the records can use the new
    // context even when the join goes no further.
    setJoinRecord(context);
    // Without an engine object the join ends here, and the handler gets no event from this method.
    if (!engineObject())
        return;
    RyLogParams r = record("join");
    R(r);
    r.add("sort", "sub");
    W(r);
    RyLogParams fail = record("joinFail");
    R(fail);
    fail.add("sort", "sub");
    W(fail);
    // A join that comes this far ends with -10203, so a caller must not wait for a success event
    // as the answer to it.
    reportError(-10203, "Join channel failed :0");
}

// The handler gets -10301 with the text "Leave channel failed:-100000000" when an engine object
// exists; otherwise the call is just noted.
void RyLiveSubEngineAgoraImpl::leave()
{
    RyLogParams r = record("leave");
    note(r);
    if (engineObject())
        reportError(-10301, std::string("Leave channel failed:") + kNoEngine);
}

void RyLiveSubEngineAgoraImpl::setRole(int role)
{
    // The role is changed before the record is made, which then takes the old role from
    // previousRole(). The new role stays in place although the handler is told of a failure below.
    changeRole(role);
    RyLogParams r = record("setRole");
    r.add("oldRole", previousRole()).add("newRole", role);
    W(r);
    if (engineObject())
        reportError(-10401, std::string("Set role failed:") + kNoEngine);
}

// The value is kept and logged; no engine call follows and the handler hears nothing.
void RyLiveSubEngineAgoraImpl::setProfile(int profile)
{
    setProfileValue(profile);
    RyLogParams r = record("setProfile");
    r.add("profile", profile);
    W(r);
}

void RyLiveSubEngineAgoraImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config)
{
    refuseUnsupported(encoderRecord(config));
}

void RyLiveSubEngineAgoraImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config)
{
    RyLogParams r = record("setAudioEncoderConfiguration");
    r.add("bitrate", config.bitrate).add("volume", config.volume);
    note(r);
}

void RyLiveSubEngineAgoraImpl::setupLocalVideoHwnd(HWND)
{
    W(shortRecord("setupLocalVideo").add("errMsg", "not support"));
}

// Remembers the window under the user id, where startRemoteView looks for it. A null or empty id
// is logged and nothing is kept.
void RyLiveSubEngineAgoraImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    W(shortRecord("setupRemoteVideo").add("UID", userId).add("windowId", window ? "1" : "0"));
    if (userId && *userId)
        setRemoteView(userId, window);
}

void RyLiveSubEngineAgoraImpl::setupRemoteSubStreamView(const char *userId, HWND window)
{
    W(shortRecord("setupRemoteSubVideo").add("UID", userId).add("windowId", window ? "1" : "0"));
    const std::string id = text(userId);
    // An id of three characters or fewer is ignored; one of four is the shortest accepted. The
    // window is kept under the id derived for the sub-stream, so it does not replace the window of
    // the user's main picture.
    if (id.size() > 3)
        setRemoteView(RyAgoraUserIds::subStreamId(id), window);
}

// The callback is not kept, so no local frames reach it; the result is 0 all the same.
int RyLiveSubEngineAgoraImpl::setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *)
{
    W(shortRecord("setLocalVideoRenderCallback"));
    return 0;
}

// Registers the callback with the shared frame observer under the user id and m_observerKey.
// Without an engine object nothing is registered, and the result is still 0, so a caller cannot
// tell the two apart by it.
int RyLiveSubEngineAgoraImpl::setRemoteVideoRenderCallback(const char *userId, int, int,
                                                           IRyLiveVideoRenderCallback *callback)
{
    W(shortRecord("setRemoteVideoRenderCallback"));
    if (engineObject())
        RyAgoraContext::getInstance().frameObserver().addRenderCallback(text(userId), m_observerKey, callback);
    return 0;
}

void RyLiveSubEngineAgoraImpl::startPreview()
{
    W(shortRecord("startPreview").add("errMsg", "not support"));
}

void RyLiveSubEngineAgoraImpl::stopPreview()
{
    W(shortRecord("stopPreview").add("errMsg", "not support"));
}

// Writes records and looks up the window; it starts no stream itself. When no window was set for
// the user, a second record says that the caller draws the picture.
void RyLiveSubEngineAgoraImpl::startRemoteView(const char *userId)
{
    RyLogParams r = shortRecord("startRemotePreview");
    r.add("UID", userId);
    W(r);
    HWND window = nullptr;
    if (userId && *userId && !remoteView(userId, window)) {
        // The same record is extended, so the second one carries the user id as well.
        r.add("renderModel", "selfrender");
        W(r);
    }
}

void RyLiveSubEngineAgoraImpl::stopRemoteView(const char *userId)
{
    W(shortRecord("stopRemotePreview").add("UID", userId));
}

void RyLiveSubEngineAgoraImpl::startRemoteSubStreamView(const char *userId)
{
    W(shortRecord("startRemoteSubPreview").add("UID", userId));
    const std::string id = text(userId);
    // Goes through startRemoteView with the derived id, the one setupRemoteSubStreamView used for
    // the window, so that the lookup finds it. The temporary string lives until that call returns,
    // which keeps its c_str() valid.
    if (id.size() > 3)
        startRemoteView(RyAgoraUserIds::subStreamId(id).c_str());
}

void RyLiveSubEngineAgoraImpl::stopRemoteSubStreamView(const char *userId)
{
    W(shortRecord("stopRemoteSubPreview").add("UID", userId));
    const std::string id = text(userId);
    // The same length rule as at the start, so an id ignored there is ignored here too.
    if (id.size() > 3)
        stopRemoteView(RyAgoraUserIds::subStreamId(id).c_str());
}

// Unlike leave and setRole, this reports its error without asking for an engine object first.
void RyLiveSubEngineAgoraImpl::publish()
{
    RyLogParams r = record("publish");
    note(r);
    reportError(-10801, std::string("Start publish camera failed:") + kNoEngine);
}

void RyLiveSubEngineAgoraImpl::unpublish()
{
    RyLogParams r = record("unpublish");
    note(r);
    // The code is the same as for publish; just the text tells a failed stop from a failed start.
    reportError(-10801, std::string("Stop publish failed:") + kNoEngine);
}

// The handler gets the same error whether mute is true or false; the flag itself goes into the
// record alone.
void RyLiveSubEngineAgoraImpl::muteLocalVideoStream(bool mute)
{
    RyLogParams r = record("muteLocalVideoStream");
    r.add("mute", mute);
    note(r);
    reportError(-10801, std::string("Start publish camera failed:") + kNoEngine);
}

void RyLiveSubEngineAgoraImpl::muteLocalAudioStream(bool mute)
{
    RyLogParams r = record("muteLocalAudioStream");
    r.add("mute", mute);
    note(r);
    reportError(-10801, std::string("Start publish camera failed:") + kNoEngine);
}

// Logged as not supported and otherwise without effect: the handler is not told, so a caller gets
// no volume events by asking here.
void RyLiveSubEngineAgoraImpl::enableAudioVolumeEvaluation(int intervalMs)
{
    W(record("enableAudioVolumeEvaluation").add("interval", intervalMs).add("stage", "not support"));
}

void RyLiveSubEngineAgoraImpl::setLogConfiguration(RyLiveLogConfig)
{
    W(record("setLogConfiguration").add("stage", "not support"));
}

void RyLiveSubEngineAgoraImpl::startSystemAudioLoopback(const char *)
{
    W(shortRecord("startSystemAudioLoopback").add("stage", "not support"));
}

void RyLiveSubEngineAgoraImpl::stopSystemAudioLoopback()
{
    W(shortRecord("stopSystemAudioLoopback").add("stage", "not support"));
}

void RyLiveSubEngineAgoraImpl::setSystemAudioLoopbackVolume(int)
{
    W(shortRecord("setSystemAudioLoopbackVolume").add("stage", "not support"));
}

void RyLiveSubEngineAgoraImpl::setWaterMark(const RyLiveWaterMark &)
{
    W(shortRecord("setWaterMark").add("stage", "not support"));
}

void RyLiveSubEngineAgoraImpl::enableSmallVideoStream(bool, const RyLiveVideoEncoderConfig &)
{
    W(shortRecord("enableSmallVideoStream").add("stage", "not support"));
}

// Left to the shared context, with m_observerKey naming this sub-engine's registration. After
// release the key is -1.
void RyLiveSubEngineAgoraImpl::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    RyAgoraContext::getInstance().setRemoteVideoStreamType(userId, streamType, m_observerKey);
}

void RyLiveSubEngineAgoraImpl::muteRemoteAudioStream(const char *userId, bool mute)
{
    R(record("muteRemoteAudioStream").add("remoteUserId", userId).add("mute", mute));
}

// With no engine object the record is written a second time, with the reason added.
void RyLiveSubEngineAgoraImpl::muteRemoteVideoStream(const char *userId, bool mute)
{
    RyLogParams r = record("muteRemoteVideoStream");
    r.add("remoteUserId", userId).add("mute", mute);
    R(r);
    if (!engineObject()) {
        r.add("reason", "engine=null");
        W(r);
    }
}

void RyLiveSubEngineAgoraImpl::muteRemoteAllAudioStream(bool mute)
{
    // The middle argument chooses the kind of stream: false is audio here, and true is video in
    // the method below.
    RyAgoraContext::getInstance().muteAllRemoteStreams(record("muteRemoteAllAudioStream"), false, mute);
}

void RyLiveSubEngineAgoraImpl::muteRemoteAllVideoStream(bool mute)
{
    RyAgoraContext::getInstance().muteAllRemoteStreams(record("muteRemoteAllVideoStream"), true, mute);
}

// Detaches this object from its caller but frees no engine, which belongs to the shared context.
// The init and join records are left as they are. A new handler must be set before events are
// delivered again.
int RyLiveSubEngineAgoraImpl::release()
{
    m_localWindow = nullptr;
    setHandler(nullptr);
    m_observerKey = -1;
    return 0;
}

// Events from the channel can arrive when no handler is set, before init or after release, so the
// ones passed on directly test for it first.
void RyLiveSubEngineAgoraImpl::onWarning(int code, const char *message)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onWarning(code, message);
}

void RyLiveSubEngineAgoraImpl::onError(int code, const char *message)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(code, message);
}

void RyLiveSubEngineAgoraImpl::onChannelJoined(const char *, agora::rtc::UserId, int)
{
    // The handler gets 0 for a join whatever time was measured; the channel name, user id and
    // elapsed time are not passed on.
    if (IRyLiveEngineEventHandler *h = handler())
        h->onJoin(0);
}

void RyLiveSubEngineAgoraImpl::onChannelLeft(int)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLeave();
}

void RyLiveSubEngineAgoraImpl::onRoleChanged(int oldRole, int newRole)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRoleChanged(oldRole, newRole);
}

void RyLiveSubEngineAgoraImpl::onUserJoined(agora::rtc::UserId uid, int elapsedMs)
{
    // The relay gets the handler and the share user id as they stand at this event, since it is
    // called without an object of its own.
    RyAgoraEventRelay::userJoined(handler(), shareUserId(), uid, elapsedMs);
}

void RyLiveSubEngineAgoraImpl::onUserOffline(agora::rtc::UserId uid, int reason)
{
    RyAgoraEventRelay::userOffline(handler(), shareUserId(), uid, reason);
}

void RyLiveSubEngineAgoraImpl::onSpeakerVolumes(const agora::rtc::SpeakerVolume *speakers, unsigned int count,
                                                int totalVolume)
{
    RyAgoraEventRelay::speakerVolumes(handler(), speakers, count, totalVolume);
}

// Reported as state 1 with reason 2, which sets it apart from the reason 0 of
// onRemoteVideoStateChanged. The numeric id becomes decimal text, so 1001 gives "1001".
void RyLiveSubEngineAgoraImpl::onRemoteDecodingStarted(agora::rtc::UserId uid, int, int, int)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteVideoStateChanged(1, std::to_string(uid), 2);
}

void RyLiveSubEngineAgoraImpl::onLocalFirstFrame(int, int, int)
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLocalVideoStateChanged(1, 0);
}

void RyLiveSubEngineAgoraImpl::onRemoteVideoStateChanged(agora::rtc::UserId uid, int state, int, int)
{
    // States 1 and 2 both reach the handler as state 1 with reason 0. Any other state, such as 0
    // or 3, gives no event here.
    if (state != 1 && state != 2)
        return;
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRemoteVideoStateChanged(1, std::to_string(uid), 0);
}

} // namespace RYL
