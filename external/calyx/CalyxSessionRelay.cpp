/*
 * Receives the managers' callbacks and sends them on to the bridge's thread by two ways. Login
 * progress, failures, logout and kick-off go through session as control items, tagged with the
 * login they belong to. Members, messages, chat and stream states go through post and the delivery
 * gate, and end as signals of the bridge. In both cases the SDK's data is copied into Qt values
 * inside the callback, so the waiting item does not depend on the SDK's memory.
 */
#include "calyx/CalyxSessionRelay.h"

#include "calyx/CSDKManager.h"
#include "calyx/CalyxRecordCopy.h"

#include <QDateTime>
#include <QMetaObject>
#include <QVariant>

namespace calyx {

SessionRelay::SessionRelay(CSDKManager *bridge, Mailbox &mailbox, SessionEvents *events, DeliveryGate &gate)
    : m_bridge(bridge)
    , m_mailbox(mailbox)
    , m_events(events)
    , m_gate(gate)
{
    // The handlers reach the relay only through these pointers, so they must be set before a
    // handler is given to a manager.
    m_room.relay = this;
    m_signal.relay = this;
    m_messages.relay = this;
    m_im.relay = this;
    m_chat.relay = this;
    m_live.relay = this;
}

quint64 SessionRelay::loginOf(SessionEvents::Source source) const
{
    // The room has its own number because its login can run late. If the room was asked to log in
    // for 4 and the session has moved on to 5, a room answer still carries 4, while a signal
    // answer carries 5.
    return source == SessionEvents::Room ? m_roomLogin.load() : m_login.load();
}

void SessionRelay::session(SessionEvents::Source source, std::function<void(SessionEvents *, quint64)> call)
{
    // The number is taken on the calling thread at the time of the callback. Reading it inside the
    // item would give a waiting answer the number of a login begun since.
    const quint64 login = loginOf(source);
    SessionEvents *events = m_events;
    m_mailbox.postControl([events, login, call = std::move(call)] { call(events, login); });
}

void SessionRelay::post(std::function<void()> emitter)
{
    // Unlike session, this carries no login number: whether the emitter still runs is the gate's
    // decision.
    m_gate.post(m_mailbox, std::move(emitter));
}

void SessionRelay::ready(SessionEvents::Source source)
{
    session(source, [source](SessionEvents *e, quint64 login) { e->ready(login, source); });
}

void SessionRelay::failed(SessionEvents::Source source, int code, const std::string &message)
{
    const QString text = QString::fromStdString(message);
    session(source, [source, code, text](SessionEvents *e, quint64 login) { e->failed(login, source, code, text); });
}

// --- room ---------------------------------------------------------------

void SessionRelay::RoomHandler::onInitialized()
{
    relay->ready(SessionEvents::Room);
}

void SessionRelay::RoomHandler::onError(int32_t code, std::string message)
{
    relay->failed(SessionEvents::Room, code, message);
}

void SessionRelay::RoomHandler::onLogout()
{
    relay->session(SessionEvents::Room, [](SessionEvents *e, quint64 login) { e->roomLoggedOut(login); });
}

void SessionRelay::RoomHandler::onUserLogin(RYL::RyUserInfo user)
{
    const QVariant record = QVariant::fromValue(toUser(user));
    CSDKManager *b = relay->m_bridge;
    relay->post([b, record] { emit b->sigUserLogin(record); });
}

void SessionRelay::RoomHandler::onUserChanged(RYL::RyUserInfo user)
{
    const CRyUser copy = toUser(user);
    // A change without a user id cannot be assigned to a member, so no signal is sent.
    if (copy.userId.isEmpty())
        return;
    const QVariant record = QVariant::fromValue(copy);
    CSDKManager *b = relay->m_bridge;
    // Status 1 is reported as a login; every other value, not only 0, is reported as a logout.
    if (copy.status == 1)
        relay->post([b, record] { emit b->sigUserLogin(record); });
    else
        relay->post([b, record] { emit b->sigUserLogout(record); });
}

// --- signalling -----------------------------------------------------------

void SessionRelay::SignalHandler::onError(int32_t code, std::string message)
{
    relay->failed(SessionEvents::Signal, code, message);
}

void SessionRelay::SignalHandler::onInitialized()
{
    relay->ready(SessionEvents::Signal);
}

void SessionRelay::SignalHandler::onKickedOut()
{
    relay->session(SessionEvents::Signal, [](SessionEvents *e, quint64 login) { e->kickedOut(login); });
}

void SessionRelay::MessageHandler::onMessage(RySignalMessage *message)
{
    if (!message)
        return;
    // Copied now, as the item runs after this callback may have returned and the pointer need not
    // be valid by then.
    const QVariant record = QVariant::fromValue(toSignalMessage(*message));
    CSDKManager *b = relay->m_bridge;
    relay->post([b, record] { emit b->sigSignalMessageEx(record); });
}

void SessionRelay::MessageHandler::onOfflineMessages(const std::vector<RySignalMessage> &messages)
{
    std::vector<CSignalMessageInfo> list;
    list.reserve(messages.size());
    // With no filter set, every message passes. The filter runs here on the SDK's thread: if it
    // accepts only type 2, messages of types 1, 2 and 3 give a list with one record, in the order
    // received.
    for (const RySignalMessage &m : messages)
        if (!relay->m_wanted || relay->m_wanted(m.type))
            list.push_back(toSignalMessage(m));
    // Nothing wanted means no signal at all, so receivers never get an empty list from here.
    if (list.empty())
        return;
    const QVariant records = QVariant::fromValue(list);
    CSDKManager *b = relay->m_bridge;
    relay->post([b, records] { emit b->sigSignalOfflineMessageEx(records); });
}

// --- chat ---------------------------------------------------------------

void SessionRelay::IMHandler::onMute(bool mute, RYL::RyIMMuteState)
{
    CSDKManager *b = relay->m_bridge;
    relay->post([b, mute] { emit b->sigOnRoomMute(mute); });
}

void SessionRelay::IMHandler::onError(int32_t code, std::string message)
{
    relay->failed(SessionEvents::IM, code, message);
    // This code is reported twice: as a failure of the IM source like any other, and as a signal
    // that the chat line was not sent. The first is a control item, the second passes the gate and
    // may be held back.
    if (code == kChatNotSent) {
        CSDKManager *b = relay->m_bridge;
        relay->post([b] { emit b->sigIMMsgSendFailed(); });
    }
}

void SessionRelay::IMHandler::onInitialized()
{
    relay->ready(SessionEvents::IM);
}

void SessionRelay::ChatHandler::onTextMessage(RYL::RyIMMessage *message)
{
    if (!message)
        return;
    // The time is taken on arrival, so a wait in the mailbox does not make the message look later
    // than it was.
    const QVariant record = QVariant::fromValue(toMessageInfo(*message, QDateTime::currentMSecsSinceEpoch()));
    CSDKManager *b = relay->m_bridge;
    relay->post([b, record] { emit b->sigReceiveIMMsg(record); });
}

// --- live ---------------------------------------------------------------

void SessionRelay::LiveHandler::onError(int code, std::string message)
{
    relay->failed(SessionEvents::Live, code, message);
}

void SessionRelay::LiveHandler::onInitialized()
{
    relay->ready(SessionEvents::Live);
}

void SessionRelay::LiveHandler::onStreamStateChanged(RYL::RyLiveStreamState state, int scope)
{
    const QVariant record = QVariant::fromValue(toStreamState(state));
    CSDKManager *b = relay->m_bridge;
    relay->post([b, record, scope] { emit b->sigStreamStateChanged(record, scope); });
}

void SessionRelay::LiveHandler::onLiveUserStreamStateChanged(int enableVideo, int enableAudio, std::string userId)
{
    const QString uid = QString::fromStdString(userId);
    CSDKManager *b = relay->m_bridge;
    // The copies captured are the two flags, the bridge pointer and the converted id; the handler
    // itself is not captured.
    relay->post([=] { emit b->sigLiveUserStreamStateChanged(enableVideo, enableAudio, uid); });
}

void SessionRelay::LiveHandler::onLiveTempGroupInitialized(int result)
{
    CSDKManager *b = relay->m_bridge;
    relay->post([b, result] { emit b->sigLiveTempGroupInitialized(result); });
}

} // namespace calyx
