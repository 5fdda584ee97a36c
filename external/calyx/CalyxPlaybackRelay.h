#pragma once

#include "calyx/CalyxMailbox.h"
#include "calyx/CalyxSessionRelay.h"

#include "rymanager/IRyPlaybackEventHandler.h"
#include "rymanager/IRyPlaybackTimerEventHandler.h"

namespace calyx {

// Hears the playback manager and its timer while a playback login loads
// its records; the outcome goes to SessionEvents on the bridge's thread.
// Lives as long as the bridge.
class PlaybackRelay
{
public:
    PlaybackRelay(Mailbox &mailbox, SessionEvents *events);
    void setLogin(quint64 login) { m_login = login; }

    RYL::IRyPlaybackEventHandler *lists() { return &m_lists; }
    RYL::IRyPlaybackTimerEventHandler *timer() { return &m_timer; }

private:
    struct ListHandler : RYL::IRyPlaybackEventHandler
    {
        PlaybackRelay *relay;
        void onError(int code, std::string message) override;
        void onInitialized() override;
    };
    struct TimerHandler : RYL::IRyPlaybackTimerEventHandler
    {
        PlaybackRelay *relay;
        void onLoaded() override;
        void onError(int code, std::string message) override;
    };
    void ready(SessionEvents::Source source);
    void failed(int code, const std::string &message);

    Mailbox &m_mailbox;
    SessionEvents *const m_events;
    std::atomic<quint64> m_login{0};
    ListHandler m_lists;
    TimerHandler m_timer;
};

} // namespace calyx
