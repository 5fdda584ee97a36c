/*
 * Carries the main engine through its life on the vendor's HRTC engine: set-up, joining, leaving,
 * role changes and release. Joins go through m_joins, which calls doJoin() through startJoin()
 * when a join's turn comes; the SDK's later events give the queue its answers. init() comes first,
 * because doJoin() signs with the time kept in the init record. setRole() and unpublish() block
 * until an event confirms the request or the wait time runs out.
 */
#include "rylivertc/RyLiveEngineHRTCImpl.h"

#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"
#include "rylivertc/RyRtcBizReporter.h"

namespace RYL {

RyLiveEngineHRTCImpl::RyLiveEngineHRTCImpl()
    : RyLiveEngineHRTCBase(false)
    , m_sourceList(std::make_unique<RyScreenCaptureSourceListHRTC>())
{
}

RyLiveEngineHRTCImpl::~RyLiveEngineHRTCImpl() = default;

int RyLiveEngineHRTCImpl::init(const RyLiveInitContext &context)
{
    // Checked before anything is changed, so a refused init leaves the queue, the handler and the
    // init record as they were.
    if (context.appId.empty()) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "error").add("channelId", "main");
        r.add("errMsg", "appId is empty").add("errCode", -10102).add("errType", "init");
        W(r, 5);
        return -10102;
    }
    m_joins.clear();
    // A null handler in the context keeps the one set earlier through registerEventHandle().
    if (context.eventHandler)
        setHandler(context.eventHandler);
    setInitRecord(context);
    auto *vendor = hrtcHolder().getVendorEngine();
    m_hwEngine = vendor;
    int result = -1;
    if (vendor) {
        // From here the SDK may call this object, which is why the handler and the init record are
        // set before it.
        result = vendor->initialize(context.hrtcServer.c_str(), context.appId.c_str(), this);
        if (result == 0) {
            RyLogParams r;
            r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "init").add("channelId", "main");
            r.add("appId", context.appId);
            W(r);
            if (auto *frames = vendor->getMediaFrameManager())
                frames->registerAudioFrameObserver(this);
            m_deviceChange.bindDeviceManagers(vendor->getAudioDeviceManager(), vendor->getVideoDeviceManager());
            return 0;
        }
    }
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "error").add("channelId", "main");
    r.add("errCode", -10100).add("errMsg", "hwEngine init false");
    W(r, 5);
    // The caller gets the vendor's own code, or -1 when there is no vendor engine; the -10100
    // stands in the log alone.
    return vendor ? result : -1;
}

void RyLiveEngineHRTCImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    W(record("registerEventHandle"));
    setHandler(handler);
}

void RyLiveEngineHRTCImpl::join(const RyLiveJoinContext &context)
{
    // A join lacking one of these four is refused without entering the queue, so it does not
    // disturb a join under way.
    if (context.sdkAppId.empty() || context.roomId.empty() || context.userId.empty() || context.userSig.empty()) {
        refuseJoin();
        return;
    }
    RyJoinQueue::tell(handler(), m_joins.add(context, startJoin()));
}

RyJoinQueue::Start RyLiveEngineHRTCImpl::startJoin()
{
    return [this](const RyLiveJoinContext &context) { return doJoin(context); };
}

RyJoinQueue::Refusal RyLiveEngineHRTCImpl::doJoin(const RyLiveJoinContext &context)
{
    // Comes before the SDK call, since the events that follow read the join record, for one to
    // tell the local user from remote ones.
    setJoinRecord(context);
    const int64_t ctime = initRecord().hrtcSignTime;
    m_deviceChange.setChannelId(context.roomId);
    // The room is entered as audience. Without the reset, an anchor role left from the last room
    // would still count as in force, and askRole() would turn down a setRole(1) the new room
    // needs.
    resetRoles();
    huawei::rtc::HRTCJoinParam param;
    param.role = huawei::rtc::HRTC_ROLE_PLAYER;
    param.userId = context.userId.c_str();
    param.userName = context.userId.c_str();
    param.signature = context.userSig.c_str();
    param.ctime = ctime;
    // Stays -1 without a vendor engine, so that case ends in the same refusal as a failed
    // joinRoom().
    int result = -1;
    if (auto *vendor = hrtcHolder().getVendorEngine()) {
        vendor->prepareJoinA();
        vendor->prepareJoinB();
        vendor->setJoinOption(1);
        result = vendor->joinRoom(param, context.roomId.c_str(), 1);
    }
    RyLogParams r;
    r.add("userId", context.userId).add("sig", "***").add("time", static_cast<long long>(ctime));
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", result == 0 ? "join" : "joinFail");
    r.add("channelId", context.roomId).add("role", 2);
    if (result == 0) {
        W(r);
        return {0, ""};
    }
    r.add("errCode", RyJoinQueue::kNotStarted).add("errMsg", "hrtc joinRoom faile");
    W(r, 5);
    W(r, 3);
    // No answer of the SDK follows: the caller hears the refusal.
    return {RyJoinQueue::kNotStarted, "hrtc joinRoom failed"};
}

void RyLiveEngineHRTCImpl::leave()
{
    RyLogParams r = record("leave");
    W(r);
    endPreview();
    // The room is left in one step with the queue's turn (after a start under
    // way), and the joins this leave ends are answered with a refusal.
    // The SDK reports the room left unless it said it was in none (1).
    bool waits = false;
    RyJoinQueue::tell(handler(), m_joins.leave(
                                     [r]() mutable {
                                         // The result tells the queue whether an onLeaveRoom() is
                                         // to be waited for: true for a 0 from the SDK, false for
                                         // other codes and for a missing engine.
                                         auto *vendor = hrtcHolder().getVendorEngine();
                                         const int ret = vendor ? vendor->leaveRoom() : -1;
                                         r.add("ret", ret);
                                         W(r);
                                         return ret == 0;
                                     },
                                     startJoin(), &waits));
    // Sets a limit to the wait for the SDK's report, so that one which does not come cannot hold
    // back the joins queued behind this leave.
    if (waits)
        boundOwedAnswer();
}

void RyLiveEngineHRTCImpl::boundOwedAnswer()
{
    m_joinTimer.after(m_joins.waitBoundMs(), [this] { RyJoinQueue::tell(handler(), m_joins.expire(startJoin())); });
}

void RyLiveEngineHRTCImpl::setRole(int role)
{
    int v = 2;
    if (!askRole(role, v))
        return;
    // Taken before the request is sent: a confirmation that arrives before the wait begins then
    // counts as new, and the wait ends at once.
    const uint64_t seen = confirmations();
    auto *vendor = hrtcHolder().getVendorEngine();
    if (role == 1) {
        // Becoming anchor starts unmuted. The flags are cleared along with the vendor's mutes
        // because onUserRoleChanged() sends the flags again.
        m_localAudioMuted = false;
        m_localVideoMuted = false;
        if (vendor) {
            vendor->muteLocalVideo(false);
            vendor->muteLocalAudio(false);
        }
    }
    if (vendor && hrtcHolder().previewOn)
        vendor->startLocalView(0, 1);
    if (vendor)
        vendor->setUserRole(v);
    // Returns on a confirmation or when the time is up, so the record below does not prove that
    // the role changed; m_role is set by the event.
    waitConfirmation(seen);
    W(record("onRoleChanged"));
}

void RyLiveEngineHRTCImpl::setProfile(int profile)
{
    RyLogParams r = record("setProfile");
    r.add("profile", profile);
    W(r);
}

void RyLiveEngineHRTCImpl::publish()
{
    W(record("publish"));
    setRole(1);
}

void RyLiveEngineHRTCImpl::unpublish()
{
    RyLogParams r = record("unpublish");
    W(r);
    // A running share is stopped, and its end awaited, before the anchor role is given up. The
    // capture value logged after the wait is still true if the stop was not reported in time.
    if (m_capturing) {
        const uint64_t seen = confirmations();
        stopScreenCapture();
        waitConfirmation(seen);
        r.add("capture", m_capturing.load()).add("m_mutex", "end");
        W(r);
    }
    setRole(2);
}

void RyLiveEngineHRTCImpl::setLogConfiguration(RyLiveLogConfig config)
{
    RyLogParams r = record("setLogConfiguration");
    r.add("logDir", config.logDir).add("stage", "not support");
    W(r);
}

int RyLiveEngineHRTCImpl::release()
{
    // Emptied first, so that no queued join starts while the engine is being taken down.
    m_joins.clear();
    forgetRemoteUsers(false);
    RyLogParams r = record("release");
    W(r);
    m_deviceChange.unbind();
    resetRoles();
    // Done before the vendor's release, so events the SDK still sends meanwhile find no handler.
    setHandler(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_encoderLock);
        m_videoEncoderParams.clear();
    }
    RyRtcBizReporter::getInstance().release();
    m_hwEngine = nullptr;
    {
        // Held for the flag alone. onCaptureVideoFrame() takes the same lock, and holding it
        // across the vendor's release could block a last frame that the release waits for.
        std::lock_guard<std::mutex> lock(m_waterMarkLock);
        m_waterMarkOn = false;
    }
    // The vendor's release ends its events and frames; the callbacks are
    // forgotten after it, so none is called once release has returned.
    hrtcHolder().releaseVendor();
    // No confirmation follows a release: a role change or a share waiting
    // for one ends now.
    confirm();
    callbacks().clearRenders();
    callbacks().setAudio(nullptr);
    r.add("stage", "end");
    W(r);
    return 0;
}

} // namespace RYL
