/*
 * Runs a second TRTC room on a sub cloud made from the shared instance. init creates the sub cloud
 * and hooks up its events, join enters the room, and most later operations first check that the
 * sub cloud exists and then leave the work to the base class. Local preview, local window and
 * encoder settings are only logged as not supported. The atomic m_subCloud is the state these
 * methods share: release and the destructor both take it by exchange, so it is torn down once.
 */
#include "rylivertc/RyLiveSubEngineTRTCImpl.h"

#include "rylivertc/RyJoinQueue.h"
#include "rylivertc/RyTrtcInstance.h"

#include "rylivertc/RyEngineLog.h"

namespace RYL {

RyLiveSubEngineTRTCImpl::RyLiveSubEngineTRTCImpl()
    : RyLiveEngineTRTCBase(true, "ryl-trtc-sub")
{
}

// After release() the exchange yields null and the block is skipped; the delayed work is ended in
// either case.
RyLiveSubEngineTRTCImpl::~RyLiveSubEngineTRTCImpl()
{
    // Nothing of the sub cloud reaches the engine once these return; then
    // the pending checks are dropped.
    if (trtc::ITRTCCloud *cloud = m_subCloud.exchange(nullptr)) {
        cloud->removeCallback(this);
        // A barrier for the sub cloud's frames too.
        if (trtc::ITRTCCloud *shared = RyTrtcInstance::peek())
            shared->destroySubCloud(cloud);
    }
    // Done while this class's cloud() still applies: once the base destructor runs, a virtual call
    // no longer reaches this override.
    endDelayedWork();
}

trtc::ITRTCCloud *RyLiveSubEngineTRTCImpl::requireCloud(const char *event, const char *errMsg) const
{
    // Read once, so that the logged state and the returned pointer agree.
    trtc::ITRTCCloud *cloud = m_subCloud.load();
    if (!cloud) {
        RyLogParams r = record(event);
        r.add("subCloud", "null");
        if (errMsg)
            r.add("errMsg", errMsg);
        W(r);
    }
    return cloud;
}

int RyLiveSubEngineTRTCImpl::init(const RyLiveInitContext &context)
{
    W(record("init"));
    // Checked first, so a refused init leaves the sub cloud and the handler as they were.
    if (context.appId.empty()) {
        W(record("init").add("appId", "empty").add("sort", "sub"));
        return -10102;
    }
    // A repeated init keeps the sub cloud it has; after release() the pointer is null and a new
    // one is made. Without a shared instance it stays null and init still returns 0, which join
    // later answers with an error.
    if (!m_subCloud.load()) {
        if (trtc::ITRTCCloud *shared = RyTrtcInstance::get())
            m_subCloud = shared->createSubCloud();
    }
    // The handler is set before the callback is added, so the first event already finds it. A null
    // handler here leaves an earlier one in place.
    if (context.eventHandler) {
        setHandler(context.eventHandler);
        if (trtc::ITRTCCloud *cloud = m_subCloud.load())
            cloud->addCallback(this);
    }
    setInitRecord(context);
    W(record("init").add("appId", context.appId));
    return 0;
}

void RyLiveSubEngineTRTCImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    // Before init there is no sub cloud yet, so only the handler is set.
    setHandler(handler);
    if (trtc::ITRTCCloud *cloud = m_subCloud.load())
        cloud->addCallback(this);
}

void RyLiveSubEngineTRTCImpl::join(const RyLiveJoinContext &context)
{
    // Also the case after release(), which clears the handler too: unless one was registered
    // again, the join then leaves only the log record.
    if (!m_subCloud.load()) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "TRTC").add("EV", "joinFail").add("channelId", "");
        W(r.add("subCloud", "null"));
        // No room can be entered, and nothing else answers the join.
        if (IRyLiveEngineEventHandler *h = handler())
            h->onError(RyJoinQueue::kNotStarted, "no sub cloud");
        return;
    }
    enterRoom(context);
}

void RyLiveSubEngineTRTCImpl::setRole(int role)
{
    // The base method is named in full, here and in the methods below, because a plain call would
    // be virtual and come back to this override.
    if (requireCloud("setRole"))
        RyLiveEngineTRTCBase::setRole(role);
}

void RyLiveSubEngineTRTCImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &)
{
    W(record("setVideoEncoderConfiguration").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &)
{
    W(record("setAudioEncoderConfiguration").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::setupLocalVideoHwnd(HWND)
{
    W(record("setupLocalVideo").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    // Needs no sub cloud, so it may come before init; startRemoteView asks for the window through
    // remoteView.
    setRemoteView(text(userId), window);
    W(record("setupRemoteVideoView").add("UID", text(userId)));
}

int RyLiveSubEngineTRTCImpl::setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *)
{
    W(record("setLocalVideoRenderCallback"));
    return 0;
}

int RyLiveSubEngineTRTCImpl::setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                                          IRyLiveVideoRenderCallback *callback)
{
    // The -1 stands for the missing sub cloud; otherwise the caller gets the base class's own
    // result.
    if (!requireCloud("setRemoteVideoRenderCallback"))
        return -1;
    return RyLiveEngineTRTCBase::setRemoteVideoRenderCallback(userId, pixelFormat, bufferType, callback);
}

void RyLiveSubEngineTRTCImpl::startPreview()
{
    W(record("startPreview").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::stopPreview()
{
    W(record("stopPreview").add("errMsg", "not support"));
}

void RyLiveSubEngineTRTCImpl::startRemoteView(const char *userId)
{
    // The records of this method carry the event name "startRemotePreview", not the method's name.
    if (!requireCloud("startRemotePreview"))
        return;
    RyLiveEngineTRTCBase::startRemoteView(userId);
    const std::string user = text(userId);
    HWND window = nullptr;
    // "wid" tells only whether the window is non-null, not which one it is. A user for whom
    // remoteView finds nothing is logged as custom rendering.
    if (remoteView(user, window))
        W(record("startRemotePreview").add("UID", user).add("wid", window != nullptr));
    else
        W(record("startRemotePreview").add("UID", user).add("customRendering", true));
}

void RyLiveSubEngineTRTCImpl::stopRemoteView(const char *userId)
{
    if (requireCloud("stopRemoteView"))
        RyLiveEngineTRTCBase::stopRemoteView(userId);
}

void RyLiveSubEngineTRTCImpl::startRemoteSubStreamView(const char *userId)
{
    if (requireCloud("startRemoteSubStreamView"))
        RyLiveEngineTRTCBase::startRemoteSubStreamView(userId);
}

void RyLiveSubEngineTRTCImpl::stopRemoteSubStreamView(const char *userId)
{
    if (requireCloud("stopRemoteSubStreamView"))
        RyLiveEngineTRTCBase::stopRemoteSubStreamView(userId);
}

void RyLiveSubEngineTRTCImpl::muteLocalVideoStream(bool mute)
{
    if (requireCloud("muteLocalVideoStream"))
        RyLiveEngineTRTCBase::muteLocalVideoStream(mute);
}

void RyLiveSubEngineTRTCImpl::muteLocalAudioStream(bool mute)
{
    if (requireCloud("muteLocalAudioStream", "subcloud null"))
        RyLiveEngineTRTCBase::muteLocalAudioStream(mute);
}

void RyLiveSubEngineTRTCImpl::enableAudioVolumeEvaluation(int intervalMs)
{
    if (requireCloud("enableAudioVolumeEvaluation"))
        RyLiveEngineTRTCBase::enableAudioVolumeEvaluation(intervalMs);
}

int RyLiveSubEngineTRTCImpl::release()
{
    W(record("release").add("stage", "begin"));
    setInitialState(2, 1);
    // From here on requireCloud returns null, so a call that arrives during the teardown is logged
    // and dropped instead of starting work on this sub cloud.
    trtc::ITRTCCloud *cloud = m_subCloud.exchange(nullptr);
    if (cloud)
        cloud->removeCallback(this);
    // Cleared after the callback was removed, so the sub cloud's events are cut off first.
    setHandler(nullptr);
    clearViews();
    callbacks().clearRenders();
    // The sub cloud is destroyed last, after the views and renders are cleared, and only while the
    // shared instance still exists.
    if (cloud) {
        if (trtc::ITRTCCloud *shared = RyTrtcInstance::peek())
            shared->destroySubCloud(cloud);
    }
    W(record("release").add("stage", "end"));
    return 0;
}

} // namespace RYL
