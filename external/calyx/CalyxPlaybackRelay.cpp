/*
 * Turns the playback manager's and its timer's callbacks into control items for the bridge's
 * thread, where they call SessionEvents. Both handlers end in ready or failed, so the two loading
 * steps differ only in the source they report, while an error from either counts as Playback.
 */
#include "calyx/CalyxPlaybackRelay.h"

namespace calyx {

PlaybackRelay::PlaybackRelay(Mailbox &mailbox, SessionEvents *events)
    : m_mailbox(mailbox)
    , m_events(events)
{
    m_lists.relay = this;
    m_timer.relay = this;
}

void PlaybackRelay::ready(SessionEvents::Source source)
{
    // Read when the callback comes, not when the item runs: a late outcome keeps its old login's
    // number.
    const quint64 login = m_login.load();
    SessionEvents *events = m_events;
    m_mailbox.postControl([events, login, source] { events->ready(login, source); });
}

void PlaybackRelay::failed(int code, const std::string &message)
{
    const quint64 login = m_login.load();
    SessionEvents *events = m_events;
    const QString text = QString::fromStdString(message);
    m_mailbox.postControl([events, login, code, text] { events->failed(login, SessionEvents::Playback, code, text); });
}

void PlaybackRelay::ListHandler::onError(int code, std::string message)
{
    relay->failed(code, message);
}
void PlaybackRelay::ListHandler::onInitialized()
{
    relay->ready(SessionEvents::Playback);
}
void PlaybackRelay::TimerHandler::onLoaded()
{
    relay->ready(SessionEvents::PlaybackLoaded);
}
void PlaybackRelay::TimerHandler::onError(int code, std::string message)
{
    relay->failed(code, message);
}

} // namespace calyx
