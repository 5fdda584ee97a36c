#include "RyLiveSubEngineHRTCImpl.h"

#include "RyEngineLog.h"
#include "RyHrtcConnectionRelay.h"
#include "RyLiveSdkHolderHRTC.h"
#include "RyRtcBizReporter.h"

#include <algorithm>
#include <chrono>

namespace RYL {

namespace {

RyLiveSdkHolderHRTC &holder()
{
    return RyLiveSdkHolderHRTC::getInstance();
}

} // namespace

RyLiveSubEngineHRTCImpl::RyLiveSubEngineHRTCImpl()
    : RyLiveEngineBase("HWRTC", false, nullptr)
{
}

RyLiveSubEngineHRTCImpl::~RyLiveSubEngineHRTCImpl()
{
    std::vector<std::shared_ptr<RyHrtcConnectionRelay>> relays;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        relays = m_relays;
    }
    for (const auto &relay : relays)
        relay->detach();
    holder().forgetObserver(this);
}

bool RyLiveSubEngineHRTCImpl::hasRender(const std::string &userId)
{
    const auto users = callbacks().renderUsers();
    return std::find(users.begin(), users.end(), userId) != users.end();
}

std::string RyLiveSubEngineHRTCImpl::vendorId(const std::string &userId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_userIdMap.find(userId);
    return it == m_userIdMap.end() ? userId : it->second;
}

huawei::rtc::IHRTCConnection *RyLiveSubEngineHRTCImpl::connection() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_connection && m_connectionGeneration == holder().generation() && holder().engine())
        return m_connection;
    return nullptr;
}

int RyLiveSubEngineHRTCImpl::init(const RyLiveInitContext &context)
{
    if (context.appId.empty()) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", "error").add("channelId", "");
        r.add("errCode", -10102).add("errMsg", "appId is empty").add("errType", "init");
        W(r, 5);
        return -10102;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_joinQueue.clear();
    }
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

void RyLiveSubEngineHRTCImpl::join(const RyLiveJoinContext &context)
{
    if (context.sdkAppId.empty() || context.roomId.empty() || context.userId.empty() || context.userSig.empty()) {
        refuseJoin();
        return;
    }
    int refused = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_joinQueue.push_back(context);
        if (m_joinQueue.size() == 1) {
            // A request whose id the SDK would refuse leaves the queue, so
            // that the ones behind it are not held up.
            while (!m_joinQueue.empty()) {
                const RyLiveJoinContext head = m_joinQueue.front();
                if (head.roomId.size() + 1 + head.userId.size() <= huawei::rtc::kHRTCMaxUserIdSize) {
                    doJoin(head);
                    break;
                }
                setJoinRecord(head);
                m_joinQueue.erase(m_joinQueue.begin());
                ++refused;
            }
        }
    }
    for (int i = 0; i < refused; ++i)
        if (auto *h = handler())
            h->onError(-10202, "length of userId exceeds limit");
}

void RyLiveSubEngineHRTCImpl::doJoin(const RyLiveJoinContext &context)
{
    const std::string vendorUser = context.roomId + "." + context.userId;
    setJoinRecord(context);
    const int64_t ctime = initRecord().hrtcSignTime;
    huawei::rtc::HRTCJoinParam param;
    param.role = huawei::rtc::HRTC_ROLE_PLAYER;
    param.userId = vendorUser.c_str();
    param.userName = context.userId.c_str();
    param.signature = context.userSig.c_str();
    param.ctime = ctime;
    auto *vendor = holder().getVendorEngine();
    huawei::rtc::IHRTCConnection *conn = nullptr;
    {
        // Connections of an SDK engine since released are gone.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_connectionGeneration != holder().generation()) {
            m_connections.clear();
            m_connectionGeneration = holder().generation();
        }
        auto it = m_connections.find(context.roomId);
        if (it != m_connections.end())
            conn = it->second;
        m_connection = conn;
    }
    if (vendor && !conn) {
        auto relay = std::make_shared<RyHrtcConnectionRelay>(this);
        conn = vendor->createConnection(context.roomId.c_str(), relay.get());
        if (conn) {
            holder().keepConnectionHandler(relay);
            std::lock_guard<std::mutex> lock(m_lock);
            m_connections[context.roomId] = conn;
            m_connection = conn;
            m_relays.push_back(relay);
        }
    }
    if (!conn)
        return;
    conn->setJoinOption(1);
    const int result = conn->joinRoom(param, 1);
    RyLogParams r = record(result == 0 ? "join" : "joinFail");
    r.add("role", m_role.load());
    if (result != 0) {
        r.add("errCode", -10203).add("errMsg", "hrtc connectOtherRoom faile");
        W(r, 5);
        return;
    }
    W(r);
}

void RyLiveSubEngineHRTCImpl::leave()
{
    RyLogParams r = record("leave");
    W(r);
    if (auto *conn = connection()) {
        r.add("ret", conn->leaveRoom());
        W(r);
    }
}

void RyLiveSubEngineHRTCImpl::setRole(int role)
{
    const int v = role == 1 ? 0 : 2;
    RyLogParams r = record("setRole");
    r.add("oldRole", m_role.load()).add("newRole", role);
    W(r);
    if (m_role == v)
        return;
    m_newRole = v;
    auto *conn = connection();
    if (!conn)
        return;
    if (auto *vendor = holder().engine())
        if (holder().previewOn)
            vendor->startLocalView(0, 1);
    uint64_t seen = 0;
    {
        std::lock_guard<std::mutex> lock(m_roleMutex);
        seen = m_roleConfirmations;
    }
    conn->setUserRole(v);
    std::unique_lock<std::mutex> lock(m_roleMutex);
    m_roleCond.wait_for(lock, std::chrono::milliseconds(m_waitMs.load()), [&] { return m_roleConfirmations != seen; });
}

void RyLiveSubEngineHRTCImpl::setProfile(int profile)
{
    RyLogParams r = record("setProfile");
    r.add("profile", profile);
    W(r);
}

void RyLiveSubEngineHRTCImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &)
{
    RyLogParams r = record("setVideoEncoderConfiguration");
    r.add("errMsg", "not support");
    W(r);
}

void RyLiveSubEngineHRTCImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &)
{
    RyLogParams r = record("setAudioEncoderConfiguration");
    r.add("errMsg", "not support");
    W(r);
}

void RyLiveSubEngineHRTCImpl::setupLocalVideoHwnd(HWND)
{
    RyLogParams r = record("HsetupLocalVideoHwnd");
    r.add("errMsg", "not support");
    W(r);
}

int RyLiveSubEngineHRTCImpl::setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *)
{
    RyLogParams r = record("setLocalVideoRenderCallback");
    r.add("errMsg", "not support");
    W(r);
    return 0;
}

void RyLiveSubEngineHRTCImpl::startPreview()
{
    RyLogParams r = record("startPreview");
    r.add("errMsg", "not support");
    W(r);
}

void RyLiveSubEngineHRTCImpl::stopPreview()
{
    RyLogParams r = record("stopPreview");
    r.add("errMsg", "not support");
    W(r);
}

void RyLiveSubEngineHRTCImpl::setupRemoteVideoView(const char *userId, HWND window)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteVideoView");
    r.add("remoteUserId", user);
    W(r);
    if (holder().remoteSelefRender) {
        holder().remoteSelefRender = false;
        holder().remoteSubSelefRender = false;
        holder().setVideoSelfRender();
    }
    setRemoteView(user, window);
}

void RyLiveSubEngineHRTCImpl::setupRemoteSubStreamView(const char *userId, HWND window)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteSubStreamView");
    r.add("remoteUserId", user).add("windowId", window != nullptr);
    W(r);
    if (holder().remoteSubSelefRender) {
        holder().remoteSubSelefRender = false;
        holder().setVideoSelfRender();
    }
    setSubStreamView(user, window);
}

int RyLiveSubEngineHRTCImpl::setRemoteVideoRenderCallback(const char *userId, int pixelFormat, int bufferType,
                                                          IRyLiveVideoRenderCallback *callback)
{
    const std::string user = text(userId);
    RyLogParams r = record("setRemoteVideoRenderCallback");
    r.add("remoteUserId", user);
    W(r);
    if (!callback && pixelFormat == 0 && bufferType == 0) {
        callbacks().setRender(user, nullptr);
        return 0;
    }
    if (pixelFormat != 1 || bufferType != 1 || !callback) {
        r.add("stage", "hw not support").add("formate", pixelFormat).add("type", bufferType);
        W(r);
        return 0;
    }
    if (!holder().remoteSelefRender) {
        holder().remoteSelefRender = true;
        holder().remoteSubSelefRender = true;
        holder().setVideoSelfRender();
    }
    callbacks().setRender(user, callback);
    return 0;
}

void RyLiveSubEngineHRTCImpl::doStartRemoteView(const std::string &userId)
{
    RyLogParams r = record("dostartRemotePreview");
    r.add("remoteUserId", userId);
    auto state = m_remoteViewState.find(userId);
    auto *conn = connection();
    if (state == m_remoteViewState.end() || !state->second.main || !conn) {
        r.add("reason", "return");
        W(r);
        return;
    }
    int value = 3;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto type = m_remoteStreamTypes.find(userId);
        if (type != m_remoteStreamTypes.end() && type->second == 1)
            value = 0;
    }
    HWND view = nullptr;
    const bool haveWindow = remoteView(userId, view);
    const uintptr_t window = reinterpret_cast<uintptr_t>(view);
    const bool haveCallback = hasRender(userId);
    const std::string id = vendorId(userId);
    if (haveWindow) {
        if (conn->startRemoteView(id.c_str(), window, value) == 0)
            conn->setRemoteRenderOption(id.c_str(), 1);
        r.add("wid", window != 0);
        W(r);
    } else if (holder().remoteSelefRender && haveCallback) {
        if (conn->startRemoteView(id.c_str(), 1, value) == 0)
            conn->setRemoteRenderOption(id.c_str(), 1);
        r.add("customRendering", 1);
        W(r);
    }
}

void RyLiveSubEngineHRTCImpl::doStartRemoteSubView(const std::string &userId)
{
    auto state = m_remoteViewState.find(userId);
    auto *conn = connection();
    if (state == m_remoteViewState.end() || !state->second.sub || !conn)
        return;
    const uintptr_t window = reinterpret_cast<uintptr_t>(subStreamView(userId));
    const bool haveWindow = window != 0;
    const bool haveCallback = hasRender(userId);
    const std::string id = vendorId(userId);
    int result = -1;
    if (haveWindow)
        result = conn->startRemoteAuxView(id.c_str(), window);
    else if (holder().remoteSelefRender && haveCallback)
        result = conn->startRemoteAuxView(id.c_str(), 1);
    else
        return;
    if (result == 0)
        conn->setRemoteAuxRenderOption(id.c_str(), 2);
}

void RyLiveSubEngineHRTCImpl::startRemoteView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("startRemoteView");
    r.add("remoteUserId", user);
    W(r);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_remoteViewState[user].main = true;
        doStartRemoteView(user);
    }
    r.add("state", "end");
    W(r);
}

void RyLiveSubEngineHRTCImpl::doStopRemoteView(const std::string &userId)
{
    RyLogParams r = record("stopRemoteView");
    auto *conn = connection();
    if (!conn)
        return;
    if (!userId.empty()) {
        r.add("remoteUserId", userId);
        W(r);
        std::lock_guard<std::mutex> lock(m_stateMutex);
        conn->stopRemoteView(vendorId(userId).c_str());
        m_remoteViewState[userId].main = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        for (auto &entry : m_remoteViewState) {
            conn->stopRemoteView(vendorId(entry.first).c_str());
            entry.second.main = false;
        }
    }
    r.add("remoteUserId", "");
    W(r);
}

void RyLiveSubEngineHRTCImpl::stopRemoteView(const char *userId)
{
    const std::string user = text(userId);
    doStopRemoteView(user);
    if (auto *h = handler()) {
        h->onRemoteVideoStateChanged(0, user, 3);
        h->onRemoteAudioStateChanged(0, user, 3);
    }
}

void RyLiveSubEngineHRTCImpl::startRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("startRemoteSubStreamView");
    r.add("remoteUserId", user);
    W(r);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_remoteViewState[user].sub = true;
    doStartRemoteSubView(user);
}

void RyLiveSubEngineHRTCImpl::stopRemoteSubStreamView(const char *userId)
{
    const std::string user = text(userId);
    RyLogParams r = record("stopRemoteSubStreamView");
    r.add("remoteUserId", user);
    W(r);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_remoteViewState[user].sub = false;
    }
    if (auto *conn = connection())
        conn->stopRemoteAuxView(vendorId(user).c_str());
}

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

void RyLiveSubEngineHRTCImpl::muteLocalVideoStream(bool mute)
{
    RyLogParams r = record("muteLocalVideoStream");
    r.add("mute", mute);
    W(r);
    if (auto *vendor = holder().getVendorEngine())
        vendor->muteLocalVideo(mute);
    RyRtcBizReporter::getInstance().synMediaStatus(mute, 1);
    m_localVideoMuted = mute;
}

void RyLiveSubEngineHRTCImpl::muteLocalAudioStream(bool mute)
{
    RyLogParams r = record("muteLocalAudioStream");
    r.add("mute", mute);
    W(r);
    if (auto *vendor = holder().getVendorEngine())
        vendor->muteLocalAudio(mute);
    RyRtcBizReporter::getInstance().synMediaStatus(mute, 2);
    m_localAudioMuted = mute;
}

void RyLiveSubEngineHRTCImpl::setupRemoteVideoStreamType(const char *userId, int streamType)
{
    const std::string user = text(userId);
    RyLogParams r = record("setupRemoteVideoStreamType");
    r.add("UID", user).add("streamtype", streamType).add("hwstreamtype", streamType != 0);
    W(r);
    if (auto *conn = connection())
        conn->setRemoteStreamType(vendorId(user).c_str(), streamType != 0);
    std::lock_guard<std::mutex> lock(m_lock);
    m_remoteStreamTypes[user] = streamType;
}

void RyLiveSubEngineHRTCImpl::muteRemoteAudioStream(const char *userId, bool mute)
{
    const std::string user = text(userId);
    RyLogParams r = record("muteRemoteAudioStream");
    r.add("remoteUserId", user).add("mute", mute);
    W(r);
    if (auto *conn = connection())
        conn->muteRemoteAudio(vendorId(user).c_str(), mute);
}

void RyLiveSubEngineHRTCImpl::muteRemoteVideoStream(const char *userId, bool mute)
{
    const std::string user = text(userId);
    RyLogParams r = record("muteRemoteVideoStream");
    r.add("remoteUserId", user).add("sort", "sub").add("mute", mute);
    W(r);
    if (auto *conn = connection())
        conn->muteRemoteVideo(vendorId(user).c_str(), mute);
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

int RyLiveSubEngineHRTCImpl::release()
{
    RyLogParams r = record("release");
    W(r);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_joinQueue.clear();
        m_remoteViewState.clear();
    }
    m_role = 2;
    m_newRole = 2;
    clearViews();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_userIdMap.clear();
        m_remoteStreamTypes.clear();
    }
    m_localAudioMuted = false;
    m_localVideoMuted = false;
    callbacks().clearRenders();
    r.add("stage", "end");
    W(r);
    return 0;
}

} // namespace RYL
