#pragma once

#include "calyx/CalyxDeliveryGate.h"
#include "calyx/CalyxMailbox.h"

#include "rymanager/IRyIMEventHandler.h"
#include "rymanager/IRyIMMessageHandler.h"
#include "rymanager/IRyLiveEventHandler.h"
#include "rymanager/IRyRoomEventHandler.h"
#include "rymanager/IRySignalEventHandler.h"
#include "rymanager/IRySignalMessageHandler.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class CSDKManager;

namespace calyx {

// The session's progress as the bridge's thread hears of it. Each call
// carries the login it belongs to, so that a late answer of an earlier
// session changes nothing.
class SessionEvents
{
public:
    enum Source { Room, Signal, IM, Live, Playback, PlaybackLoaded };
    virtual ~SessionEvents() = default;
    virtual void ready(quint64 login, Source source) = 0;
    virtual void failed(quint64 login, Source source, int code, const QString &message) = 0;
    virtual void roomLoggedOut(quint64 login) = 0;
    virtual void kickedOut(quint64 login) = 0;
};

// Hears the room, signal, IM and live managers on the SDK's threads (one
// handler object per manager, as their callbacks share names). The
// session's progress goes to SessionEvents on the bridge's thread; members,
// messages, chat and stream states become bridge signals if the delivery
// gate still lets them through. Lives as long as the bridge.
class SessionRelay
{
public:
    SessionRelay(CSDKManager *bridge, Mailbox &mailbox, SessionEvents *events, DeliveryGate &gate);

    // The login that later events belong to.
    void setLogin(quint64 login) { m_login = login; }
    // The login the room manager was last asked to log in for: the room's
    // answers belong to it. The room's login runs off the bridge's thread and
    // can come after its session has ended and a newer login has begun; its
    // answers must not count for that newer login.
    void setRoomLogin(quint64 login) { m_roomLogin = login; }
    // Offline messages pass only for the codes this says yes to (any thread).
    void setWantedCodes(std::function<bool(int)> wanted) { m_wanted = std::move(wanted); }

    RYL::IRyRoomEventHandler *room() { return &m_room; }
    RYL::IRySignalEventHandler *signalEvents() { return &m_signal; }
    RYL::IRySignalMessageHandler *messages() { return &m_messages; }
    RYL::IRyIMEventHandler *imEvents() { return &m_im; }
    RYL::IRyIMMessageHandler *chat() { return &m_chat; }
    RYL::IRyLiveEventHandler *live() { return &m_live; }

private:
    struct RoomHandler : RYL::IRyRoomEventHandler
    {
        SessionRelay *relay;
        void onInitialized() override;
        void onError(int32_t code, std::string message) override;
        void onLogout() override;
        void onUserLogin(RYL::RyUserInfo user) override;
        void onUserChanged(RYL::RyUserInfo user) override;
    };
    struct SignalHandler : RYL::IRySignalEventHandler
    {
        SessionRelay *relay;
        void onError(int32_t code, std::string message) override;
        void onInitialized() override;
        void onKickedOut() override;
    };
    struct MessageHandler : RYL::IRySignalMessageHandler
    {
        SessionRelay *relay;
        void onMessage(RySignalMessage *message) override;
        void onOfflineMessages(const std::vector<RySignalMessage> &messages) override;
    };
    struct IMHandler : RYL::IRyIMEventHandler
    {
        // The IM manager's code for a chat line the signalling did not take.
        static constexpr int32_t kChatNotSent = -1020201;
        SessionRelay *relay;
        void onMute(bool mute, RYL::RyIMMuteState state) override;
        void onError(int32_t code, std::string message) override;
        void onInitialized() override;
    };
    struct ChatHandler : RYL::IRyIMMessageHandler
    {
        SessionRelay *relay;
        void onTextMessage(RYL::RyIMMessage *message) override;
    };
    struct LiveHandler : RYL::IRyLiveEventHandler
    {
        SessionRelay *relay;
        void onError(int code, std::string message) override;
        void onInitialized() override;
        void onStreamStateChanged(RYL::RyLiveStreamState state, int scope) override;
        void onLiveUserStreamStateChanged(int enableVideo, int enableAudio, std::string userId) override;
        void onLiveTempGroupInitialized(int result) override;
    };

    quint64 loginOf(SessionEvents::Source source) const;
    void session(SessionEvents::Source source, std::function<void(SessionEvents *, quint64)> call);
    void post(std::function<void()> emitter);
    void ready(SessionEvents::Source source);
    void failed(SessionEvents::Source source, int code, const std::string &message);

    CSDKManager *const m_bridge;
    Mailbox &m_mailbox;
    SessionEvents *const m_events;
    DeliveryGate &m_gate;
    std::atomic<quint64> m_login{0};
    std::atomic<quint64> m_roomLogin{0};
    std::function<bool(int)> m_wanted;
    RoomHandler m_room;
    SignalHandler m_signal;
    MessageHandler m_messages;
    IMHandler m_im;
    ChatHandler m_chat;
    LiveHandler m_live;
};

} // namespace calyx
