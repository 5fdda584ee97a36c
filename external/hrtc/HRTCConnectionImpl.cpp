/*
 * Joins one extra room through its own HRTCRoomLink and translates what comes back. Calls are
 * journalled and passed to the link; the endpoint's events reach onEvent(), which calls the
 * connection's handler, and its frames reach onVideo(), which uses the engine's handler instead.
 * The engine must therefore outlive the connection.
 */
#include "hrtc/HRTCConnectionImpl.h"

#include "hrtc/HRTCEngineImpl.h"

namespace hrtcsim {

// The serial becomes part of the link's name, so serial 2 gives "hrtc-conn2". Both sinks capture
// this, which is why the destructor has to clear them.
HRTCConnectionImpl::HRTCConnectionImpl(HRTCEngineImpl &engine, const std::string &roomId,
                                       huawei::rtc::IHRTCConnectionEventHandler *handler, int serial)
    : m_engine(engine)
    , m_roomId(roomId)
    , m_handler(handler)
    , m_link("hrtc-conn" + std::to_string(serial), "conn ")
{
    m_link.endpoint().setEventSink([this](const rtcsim::Event &event) { onEvent(event); });
    m_link.endpoint().setVideoSink(
        [this](const std::string &user, rtcsim::VideoFrame &frame) { onVideo(user, frame); });
}

HRTCConnectionImpl::~HRTCConnectionImpl()
{
    // Cleared before the members are destroyed, so the endpoint no longer holds callbacks into
    // this object.
    m_link.endpoint().setEventSink(nullptr);
    m_link.endpoint().setVideoSink(nullptr);
}

int HRTCConnectionImpl::setJoinOption(int option)
{
    m_link.journal("conn setJoinOption " + std::to_string(option));
    return 0;
}

int HRTCConnectionImpl::joinRoom(const huawei::rtc::HRTCJoinParam &param, int option)
{
    m_link.journal("conn joinRoom " + m_roomId + " " + text(param.userId) + " " + text(param.userName) + " "
                   + std::to_string(param.role) + " " + std::to_string(param.ctime) + " " + std::to_string(option));
    // The journal line is written before the wait, so a test can see that the call has arrived
    // while it is still blocked.
    waitWhileJoinsBlocked();
    return m_link.join(m_engine.appId(), m_roomId, param);
}

int HRTCConnectionImpl::leaveRoom()
{
    m_link.journal("conn leaveRoom " + m_roomId);
    return m_link.leave();
}

int HRTCConnectionImpl::setUserRole(int role)
{
    m_link.journal("conn setUserRole " + std::to_string(role));
    return m_link.setRole(role);
}

void HRTCConnectionImpl::onEvent(const rtcsim::Event &e)
{
    using K = rtcsim::EventKind;
    // A connection may be created without a handler; its events are then dropped.
    if (!m_handler)
        return;
    const char *user = e.user.c_str();
    switch (e.kind) {
    case K::EnterRoom:
        // A negative value carries the error code: -5 is reported as failure 5, while 0 and above
        // mean success.
        if (e.a >= 0)
            m_handler->onJoinRoomSuccess(this);
        else
            m_handler->onJoinRoomFailure(this, -e.a);
        break;
    case K::ExitRoom:
        m_handler->onLeaveRoom(this);
        break;
    case K::SwitchRole:
        // While confirmations are held, confirmRole() is not called either, so the link is not
        // told of a confirmation.
        if (!confirmationsHeld()) {
            const auto roles = m_link.confirmRole();
            m_handler->onUserRoleChanged(this, roles.first, roles.second);
        }
        break;
    case K::RemoteUserEnter:
        m_handler->onRemoteUserOnline(this, user);
        break;
    case K::RemoteUserLeave:
        m_handler->onRemoteUserOffline(this, user);
        break;
    case K::VideoAvailable:
        m_handler->onRemoteVideoStateChanged(this, user, e.a ? 1 : 0, 1);
        break;
    case K::AudioAvailable:
        m_handler->onRemoteAudioStateChanged(this, user, e.a ? 1 : 0);
        break;
    case K::SubStreamAvailable:
        m_handler->onRemoteAuxiliaryStreamAvailable(this, user, e.a != 0);
        break;
    case K::FirstVideoFrame:
        // An empty user is skipped, and so is the sub stream, which the engine's own onEvent()
        // does report.
        if (!e.user.empty() && e.a != rtcsim::kSubStream)
            m_handler->onFirstRemoteVideoDecoded(this, user, e.b, e.c);
        break;
    case K::UserVoiceVolume: {
        if (!m_link.hears(e.user))
            break;
        // Lives on the stack, so the handler may use it only during the callback.
        huawei::rtc::HRTCVolumeInfo info{};
        copyText(info.userId, sizeof info.userId, e.user);
        info.volume = e.a;
        m_handler->onRemoteAudioVolumeIndication(this, &info, 1, e.b);
        break;
    }
    case K::Error:
        m_handler->onConnectionError(this, e.a, e.text.c_str());
        break;
    case K::Warning:
        m_handler->onConnectionWarning(this, e.a, e.text.c_str());
        break;
    case K::ConnectionRecovery:
        m_handler->onRejoinRoomSuccess(this);
        break;
    default:
        break;
    }
}

void HRTCConnectionImpl::onVideo(const std::string &user, rtcsim::VideoFrame &frame)
{
    // Passing this connection's room id lets the engine's handler tell its frames from those of
    // the main room.
    m_link.renderRemote(m_engine.handler(), m_roomId, user, frame);
}

} // namespace hrtcsim
