/*
 * Joins a further room through a connection of the HRTC engine that the holder shares, and keeps
 * one connection per room for reuse. A join goes through the queue `m_joins`, which calls back
 * into `doJoin` when its turn comes; refusals return as values and are told to the handler once
 * the queue call is over. Code that needs the room takes it from `connection()`, which compares
 * engine generations under `m_lock`. Publishing here is a role change, and local mutes go to the
 * shared engine, not to the connection.
 */
#include "rylivertc/RyLiveSubEngineHRTCImpl.h"

#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyHrtcConnectionRelay.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"
#include "rylivertc/RyRtcBizReporter.h"

namespace RYL {

RyLiveSubEngineHRTCImpl::RyLiveSubEngineHRTCImpl()
    : RyLiveEngineHRTCBase(true)
{
}

RyLiveSubEngineHRTCImpl::~RyLiveSubEngineHRTCImpl()
{
    // The list is copied so that `detach` runs without `m_lock`. Events such as
    // `onRemoteUserOnline` take that lock through `connection()`, so a detach that waited for one
    // while holding it would never return.
    std::vector<std::shared_ptr<RyHrtcConnectionRelay>> relays;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        relays = m_relays;
    }
    for (const auto &relay : relays)
        relay->detach();
    hrtcHolder().forgetObserver(this);
}

// Null before the first join as well, so test the result before use. With a stored generation of 3
// and a holder at 4, the pointer belongs to an engine since released and is not handed out.
huawei::rtc::IHRTCConnection *RyLiveSubEngineHRTCImpl::connection() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_connection && m_connectionGeneration == hrtcHolder().generation() && hrtcHolder().engine())
        return m_connection;
    return nullptr;
}

// An empty `appId` is refused before any state changes. No SDK engine is asked for here; `doJoin`
// does that.
int RyLiveSubEngineHRTCImpl::init(const RyLiveInitContext &context)
{
    if (context.appId.empty()) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "error").add("channelId", "");
        r.add("errCode", -10102).add("errMsg", "appId is empty").add("errType", "init");
        W(r, 5);
        return -10102;
    }
    m_joins.clear();
    // A null handler in the context leaves one registered earlier in place.
    if (context.eventHandler)
        setHandler(context.eventHandler);
    setInitRecord(context);
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "init").add("channelId", "sub");
    r.add("appId", context.appId);
    W(r);
    return 0;
}

void RyLiveSubEngineHRTCImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    W(record("registerEventHandle"));
    setHandler(handler);
}

// A request with one of the four fields empty never enters the queue. Others may start at once or
// wait there for an earlier join or leave to be answered.
void RyLiveSubEngineHRTCImpl::join(const RyLiveJoinContext &context)
{
    if (context.sdkAppId.empty() || context.roomId.empty() || context.userId.empty() || context.userSig.empty()) {
        refuseJoin();
        return;
    }
    RyJoinQueue::tell(handler(), m_joins.add(context, startJoin()));
}

// The function captures `this` and may be called from a later event or from the timer, so it must
// not outlive this object.
RyJoinQueue::Start RyLiveSubEngineHRTCImpl::startJoin()
{
    return [this](const RyLiveJoinContext &context) { return doJoin(context); };
}

// A result of 0 means the request was sent and its answer comes later as a connection event;
// another code means that no answer follows. Room "1001" and user "42" give the id "1001.42", 4 +
// 1 + 2 = 7 characters; a length equal to the limit still passes.
RyJoinQueue::Refusal RyLiveSubEngineHRTCImpl::doJoin(const RyLiveJoinContext &context)
{
    // A request whose id the SDK would refuse is refused here, so that the
    // ones behind it are not held up.
    if (context.roomId.size() + 1 + context.userId.size() > huawei::rtc::kHRTCMaxUserIdSize) {
        setJoinRecord(context);
        return {-10202, "length of userId exceeds limit"};
    }
    const std::string vendorUser = context.roomId + "." + context.userId;
    setJoinRecord(context);
    const int64_t ctime = initRecord().hrtcSignTime;
    huawei::rtc::HRTCJoinParam param;
    param.role = huawei::rtc::HRTC_ROLE_PLAYER;
    // `param` holds bare pointers, so `vendorUser` and `context` have to live until `joinRoom`
    // returns.
    param.userId = vendorUser.c_str();
    param.userName = context.userId.c_str();
    param.signature = context.userSig.c_str();
    param.ctime = ctime;
    auto *vendor = hrtcHolder().getVendorEngine();
    huawei::rtc::IHRTCConnection *conn = nullptr;
    {
        // Connections of an SDK engine since released are gone.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_connectionGeneration != hrtcHolder().generation()) {
            m_connections.clear();
            m_connectionGeneration = hrtcHolder().generation();
        }
        auto it = m_connections.find(context.roomId);
        if (it != m_connections.end())
            conn = it->second;
        // For a room not joined before this stores null, so `connection()` does not return the
        // previous room's connection while the new one is made.
        m_connection = conn;
    }
    if (vendor && !conn) {
        auto relay = std::make_shared<RyHrtcConnectionRelay>(this);
        conn = vendor->createConnection(context.roomId.c_str(), relay.get());
        if (conn) {
            // The SDK was given a bare pointer. The holder shares ownership of the relay, and
            // `m_relays` keeps it within reach of the destructor, which detaches it.
            hrtcHolder().keepConnectionHandler(relay);
            std::lock_guard<std::mutex> lock(m_lock);
            m_connections[context.roomId] = conn;
            m_connection = conn;
            m_relays.push_back(relay);
        }
    }
    // Stays -1 when there is no engine or no connection, so both cases take the failure path
    // below.
    int result = -1;
    if (conn) {
        conn->setJoinOption(1);
        result = conn->joinRoom(param, 1);
    }
    RyLogParams r = record(result == 0 ? "join" : "joinFail");
    r.add("role", m_role.load());
    if (result != 0) {
        r.add("errCode", RyJoinQueue::kNotStarted).add("errMsg", "hrtc connectOtherRoom faile");
        W(r, 5);
        // No answer of the SDK follows: the caller hears the refusal.
        return {RyJoinQueue::kNotStarted, "hrtc connectOtherRoom failed"};
    }
    W(r);
    return {0, ""};
}

void RyLiveSubEngineHRTCImpl::leave()
{
    // The room is left in one step with the queue's turn (after a start under
    // way), and the joins this leave ends are answered with a refusal.
    // The SDK reports the room left unless it said it was in none (1).
    bool waits = false;
    RyJoinQueue::tell(handler(), m_joins.leave(
                                     [this] {
                                         RyLogParams r = record("leave");
                                         W(r);
                                         auto *conn = connection();
                                         if (!conn)
                                             return false;
                                         const int ret = conn->leaveRoom();
                                         r.add("ret", ret);
                                         W(r);
                                         // Only 0 tells the queue that a left event is to come; a
                                         // missing connection or another result, such as 1, gives
                                         // false.
                                         return ret == 0;
                                     },
                                     startJoin(), &waits));
    if (waits)
        boundOwedAnswer();
}

// `expire` can itself start the next join, so its refusals are told to the handler like those of
// `join`. `m_joinTimer` is declared after `m_joins` and so destroyed before it; keep that order,
// since the callback uses the queue.
void RyLiveSubEngineHRTCImpl::boundOwedAnswer()
{
    m_joinTimer.after(m_joins.waitBoundMs(), [this] { RyJoinQueue::tell(handler(), m_joins.expire(startJoin())); });
}

void RyLiveSubEngineHRTCImpl::setRole(int role)
{
    int v = 2;
    if (!askRole(role, v))
        return;
    auto *conn = connection();
    if (!conn)
        return;
    // A running preview is moved to window 0 before the role is asked for. `onUserRoleChanged`
    // sets the view up again when the new role is 0.
    if (auto *vendor = hrtcHolder().engine())
        if (hrtcHolder().previewOn)
            vendor->startLocalView(0, 1);
    // Read before the request, so that a `confirm()` from `onUserRoleChanged` arriving before the
    // wait begins is not missed.
    const uint64_t seen = confirmations();
    conn->setUserRole(v);
    waitConfirmation(seen);
}

void RyLiveSubEngineHRTCImpl::setProfile(int profile)
{
    RyLogParams r = record("setProfile");
    r.add("profile", profile);
    W(r);
}

void RyLiveSubEngineHRTCImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &)
{
    noteOnly("setVideoEncoderConfiguration", "errMsg", "not support");
}

void RyLiveSubEngineHRTCImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &)
{
    noteOnly("setAudioEncoderConfiguration", "errMsg", "not support");
}

void RyLiveSubEngineHRTCImpl::setupLocalVideoHwnd(HWND)
{
    noteOnly("HsetupLocalVideoHwnd", "errMsg", "not support");
}

// The callback is not kept, and the caller gets 0 all the same.
int RyLiveSubEngineHRTCImpl::setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *)
{
    noteOnly("setLocalVideoRenderCallback", "errMsg", "not support");
    return 0;
}

void RyLiveSubEngineHRTCImpl::startPreview()
{
    noteOnly("startPreview", "errMsg", "not support");
}

void RyLiveSubEngineHRTCImpl::stopPreview()
{
    noteOnly("stopPreview", "errMsg", "not support");
}

// Roles 1 and 2 are the caller's numbers: `onUserRoleChanged` reports the SDK's role 0 as 1 and
// others as 2. The local mutes are applied again there, once role 0 is confirmed.
void RyLiveSubEngineHRTCImpl::publish()
{
    W(record("publish"));
    setRole(1);
}

void RyLiveSubEngineHRTCImpl::unpublish()
{
    W(record("unpublish"));
    setRole(2);
}

// The first argument of `muteLocal` selects video (true) or audio (false).
void RyLiveSubEngineHRTCImpl::muteLocalVideoStream(bool mute)
{
    muteLocal(true, mute, hrtcHolder().getVendorEngine());
}
void RyLiveSubEngineHRTCImpl::muteLocalAudioStream(bool mute)
{
    muteLocal(false, mute, hrtcHolder().getVendorEngine());
}
void RyLiveSubEngineHRTCImpl::muteRemoteAllAudioStream(bool)
{
    W(record("muteRemoteAllAudioStream"));
}

void RyLiveSubEngineHRTCImpl::muteRemoteAllVideoStream(bool mute)
{
    W(record("muteRemoteAllVideoStream"));
    if (auto *conn = connection())
        conn->muteAllRemoteVideo(mute);
}

// Does not leave the room or drop its connections; the relays stay attached until the destructor
// runs.
int RyLiveSubEngineHRTCImpl::release()
{
    RyLogParams r = record("release");
    W(r);
    m_joins.clear();
    forgetRemoteUsers(true);
    resetRoles();
    forgetLocalMutes();
    callbacks().clearRenders();
    r.add("stage", "end");
    W(r);
    return 0;
}

} // namespace RYL
