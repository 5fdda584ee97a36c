// Room, role and remote-stream operations that the TRTC main engine and
// sub-engine share.

#include "rylivertc/RyLiveEngineTRTCBase.h"

#include "rylivertc/RyRtcBizReporter.h"
#include "rylivertc/RyTrtcValues.h"

#include "rylivertc/RyEngineLog.h"

namespace RYL {

RyLiveEngineTRTCBase::RyLiveEngineTRTCBase(bool sub, const char *threadName)
    : RyLiveEngineBase("TRTC", !sub, threadName)
    , m_sub(sub)
{
}

void RyLiveEngineTRTCBase::enterRoom(const RyLiveJoinContext &context)
{
    // All four values are needed. The check comes before setJoinRecord, so a refused join does not
    // overwrite the record kept from an earlier one.
    if (context.sdkAppId.empty() || context.roomId.empty() || context.userId.empty() || context.userSig.empty()) {
        refuseJoin();
        return;
    }
    setJoinRecord(context);
    trtc::TRTCParams params;
    params.sdkAppId = RyTrtcValues::leadingNumber(context.sdkAppId);
    // The params only borrow the context's strings, so the context must stay alive until the
    // cloud's enterRoom returns.
    params.userId = context.userId.c_str();
    params.userSig = context.userSig.c_str();
    params.roomId = RyTrtcValues::leadingNumber(context.roomId);
    // The role sent is the one the latest setRole replaced.
    params.role = previousRole() == 2 ? trtc::TRTCRoleAudience : trtc::TRTCRoleAnchor;
    // Profile 0 enters as a video call; every other value enters as a live room.
    const trtc::TRTCAppScene scene = profile() == 0 ? trtc::TRTCAppSceneVideoCall : trtc::TRTCAppSceneLIVE;
    RyLogParams r = record("join");
    if (m_sub)
        r.add("sort", "sub");
    note(r);
    // enterSent runs before the request goes out, so an engine that overrides it has noted the
    // enter before any answer can reach enterAnswerOfEndedSession.
    if (trtc::ITRTCCloud *c = cloud()) {
        enterSent();
        c->enterRoom(params, scene);
        return;
    }
    // No room can be entered, and nothing else answers the join.
    note(record("joinFail").add("errCode", -10203).add("errMsg", "no cloud"), 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(-10203, "no cloud");
}

// This only asks the cloud to leave; the cloud answers later through onExitRoom.
void RyLiveEngineTRTCBase::leave()
{
    note(record("leave"));
    if (trtc::ITRTCCloud *c = cloud())
        c->exitRoom();
}

void RyLiveEngineTRTCBase::setRole(int role)
{
    // This must come first: the record below reads the role it replaced through previousRole, as
    // enterRoom does later. The role is kept even when there is no cloud.
    changeRole(role);
    W(record("setRole").add("oldRole", previousRole()).add("newRole", role));
    trtc::ITRTCCloud *c = cloud();
    if (!c)
        return;
    // 2 is the audience and 1 the anchor. Another value is kept and logged, but the cloud is not
    // told.
    if (role == 2)
        c->switchRole(trtc::TRTCRoleAudience);
    else if (role == 1)
        c->switchRole(trtc::TRTCRoleAnchor);
}

// Nothing is sent to the cloud: the value takes effect at the next enterRoom, which picks the
// scene from it.
void RyLiveEngineTRTCBase::setProfile(int profile)
{
    setProfileValue(profile);
    W(record("setProfile").add("profile", profile));
}

void RyLiveEngineTRTCBase::enableAudioVolumeEvaluation(int intervalMs)
{
    W(record("enableAudioVolumeEvaluation").add("interval", intervalMs));
    // Negative intervals become 0 before the cast, since -1 as an unsigned number would be
    // 4294967295.
    if (trtc::ITRTCCloud *c = cloud())
        c->enableAudioVolumeEvaluation(static_cast<uint32_t>(intervalMs < 0 ? 0 : intervalMs));
}

void RyLiveEngineTRTCBase::muteLocalVideoStream(bool mute)
{
    note(record("muteLocalVideoStream").add("mute", mute));
    if (trtc::ITRTCCloud *c = cloud())
        c->muteLocalVideo(mute);
    // The reporter hears of the mute whether or not there is a cloud to apply it.
    RyRtcBizReporter::getInstance().synMediaStatus(mute, RyRtcBizReporter::kVideo);
}

void RyLiveEngineTRTCBase::muteLocalAudioStream(bool mute)
{
    note(record("muteLocalAudioStream").add("mute", mute));
    if (trtc::ITRTCCloud *c = cloud())
        c->muteLocalAudio(mute);
    RyRtcBizReporter::getInstance().synMediaStatus(mute, RyRtcBizReporter::kAudio);
}

void RyLiveEngineTRTCBase::publish()
{
    note(record("publish"));
    // The watch starts ahead of the role switch, so that no event the switch leads to can come
    // before it. Publishing itself is nothing more than becoming anchor.
    startPublishWatch();
    setRole(1);
}

// Unpublishing is a switch to audience; the role kept by setRole changes with it.
void RyLiveEngineTRTCBase::unpublish()
{
    note(record("unpublish"));
    setRole(2);
}

void RyLiveEngineTRTCBase::startRemoteView(const char *userId)
{
    const std::string user = text(userId);
    // Started before the cloud is asked for the stream, so the watch already exists when the first
    // frame arrives.
    startPlayWatch(user);
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", user);
    // Reported before the view is looked up, so the render details added below appear only in the
    // written log.
    report(r);
    trtc::ITRTCCloud *c = cloud();
    HWND window = nullptr;
    // True means a view was set up for this user, though its window may still be null, which "wid"
    // shows as 0. Otherwise the cloud gets no window, and the log marks the stream as custom
    // rendered.
    if (remoteView(user, window)) {
        r.add("wid", window ? "1" : "0");
        W(r);
        if (c)
            c->startRemoteView(user.c_str(), window);
        return;
    }
    if (c)
        c->startRemoteView(user.c_str(), nullptr);
    r.add("customRendering", "1");
    W(r);
}

void RyLiveEngineTRTCBase::stopRemoteView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("stopRemoteView");
    trtc::ITRTCCloud *c = cloud();
    // An empty user id means every remote view is stopped at once.
    if (!user.empty()) {
        note(r.add("remoteUserId", user));
        if (c)
            c->stopRemoteView(user.c_str());
    } else {
        if (c)
            c->stopAllRemoteView();
        W(r.add("remoteUserId", ""));
    }
    // The handler is told at once for both video and audio, without waiting for the cloud and even
    // when there is none. After a stop of all views the user in these events is empty.
    if (IRyLiveEngineEventHandler *h = handler()) {
        h->onRemoteVideoStateChanged(0, user, 3);
        h->onRemoteAudioStateChanged(0, user, 3);
    }
}

void RyLiveEngineTRTCBase::setupRemoteSubStreamView(const char *userId, HWND window)
{
    RyLogParams r = record("setupRemoteSubStreamView");
    r.add("remoteUserId", text(userId));
    report(r);
    // The window is only stored. startRemoteSubStreamView hands it to the cloud, so this call has
    // to come first for the window to be used.
    setSubStreamView(text(userId), window);
    r.add("windowId", window ? "1" : "0");
    W(r);
}

void RyLiveEngineTRTCBase::startRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    note(record("startRemoteSubStreamView").add("remoteUserId", user));
    if (trtc::ITRTCCloud *c = cloud())
        c->startRemoteSubStreamView(user.c_str(), subStreamView(user));
}

void RyLiveEngineTRTCBase::stopRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    note(record("stopRemoteSubStreamView").add("remoteUserId", user));
    if (trtc::ITRTCCloud *c = cloud())
        c->stopRemoteSubStreamView(user.c_str());
}

int RyLiveEngineTRTCBase::setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                                       IRyLiveVideoRenderCallback *callback)
{
    const std::string user = text(userId);
    W(record("setRemoteVideoRenderCallback").add("remoteUserId", user));
    trtc::ITRTCCloud *c = cloud();
    // Both types 0 and no callback is the request to unregister, which clears the stored callback
    // and the cloud's own registration.
    if (!pixelFormat && !bufferType && !callback) {
        callbacks().setRender(user, nullptr);
        return c ? c->setRemoteVideoRenderCallback(user.c_str(), trtc::TRTCVideoPixelFormat_Unknown,
                                                   trtc::TRTCVideoBufferType_Unknown, nullptr)
                 : -1;
    }
    report(record("setupRemoteVideoView").add("remoteUserId", user));
    // Stored before the cloud is told, so the first frame finds its receiver. The cloud is given
    // this engine, not the caller's callback, and frames come in through onRenderVideoFrame.
    // Without a cloud the callback stays stored although the result is -1.
    callbacks().setRender(user, callback);
    if (!c)
        return -1;
    return c->setRemoteVideoRenderCallback(user.c_str(), static_cast<trtc::TRTCVideoPixelFormat>(pixelFormat),
                                           static_cast<trtc::TRTCVideoBufferType>(bufferType), this);
}

void RyLiveEngineTRTCBase::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    W(record("setupRemoteVideoStreamType").add("UID", text(userId)).add("streamtype", streamType));
    // The watches receive the type without a user, and also when there is no cloud.
    watches().setRemoteStreamType(streamType);
    if (trtc::ITRTCCloud *c = cloud())
        c->setRemoteVideoStreamType(text(userId).c_str(), static_cast<trtc::TRTCVideoStreamType>(streamType));
}

void RyLiveEngineTRTCBase::muteRemoteAudioStream(const char *userId, bool mute)
{
    note(record("muteRemoteAudioStream").add("remoteUserId", text(userId)).add("mute", mute));
    // The temporary string lives until the end of the call expression, so its pointer is valid for
    // the duration of the cloud call.
    if (trtc::ITRTCCloud *c = cloud())
        c->muteRemoteAudio(text(userId).c_str(), mute);
}

void RyLiveEngineTRTCBase::muteRemoteVideoStream(const char *userId, bool mute)
{
    note(record("muteRemoteVideoStream").add("remoteUserId", text(userId)).add("mute", mute));
    if (trtc::ITRTCCloud *c = cloud())
        c->muteRemoteVideoStream(text(userId).c_str(), mute);
}

void RyLiveEngineTRTCBase::muteRemoteAllAudioStream(bool mute)
{
    note(record("muteRemoteAllAudioStream"));
    if (trtc::ITRTCCloud *c = cloud())
        c->muteAllRemoteAudio(mute);
}

// One cloud call covers all users. The method keeps no state of its own, so with no cloud the
// request leaves only its record.
void RyLiveEngineTRTCBase::muteRemoteAllVideoStream(bool mute)
{
    note(record("muteRemoteAllVideoStream"));
    if (trtc::ITRTCCloud *c = cloud())
        c->muteAllRemoteVideoStreams(mute);
}

} // namespace RYL
