/*
 * Binds the shared sync rule to a single player, which supplies both the lesson's length and its
 * position. SetPlayer comes first, then EnterLive loads the file, and SyncLive has an effect once
 * the player is loaded. With no player set, these calls return without doing anything.
 */
#include "pendra/Manager4.h"

#include <QDebug>

namespace pendra {

namespace {
const char kSeekLog[] = "SeekTo:";
} // namespace

Manager4::Manager4(QObject *parent)
    : Synchroniser(parent)
{
}

void Manager4::Reset()
{
    // Only the connections made in SetPlayer are cut; those from this object to its owner stay, so
    // it can be used for the next lesson.
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_player = nullptr;
    forgetPendingSteps();
}

void Manager4::SetPlayer(Vireo *player)
{
    Reset();
    m_player = player;
    if (!player)
        return;
    m_connections << connect(player, &Vireo::mediaStatusChanged, this, &Manager4::onMediaStatusChanged)
                  << connect(player, &Vireo::positionChanged, this, &Manager4::signal_position_changed);
}

void Manager4::EnterLive(const QString &url)
{
    if (!m_player)
        return;
    m_url = url;
    m_player->setFile(url);
    m_player->load();
}

void Manager4::LeaveLive()
{
    m_url.clear();
    m_length = 0;
}

void Manager4::SyncLive(int pos)
{
    if (!m_player)
        return;
    static const Role role{"live is loading.", 0, 1, kSeekLog};
    syncPlayer(
        m_player, m_length, pos, role, [this] { onPlay(); }, [this] { onResume(); },
        [this] {
            // Logged only for a loaded player and an answer between 0 and the length, as
            // syncPlayer returns earlier in the other cases.
            qDebug() << "Manager4::SyncLive"
                     << "m_player->state(): " << m_player->state();
        });
}

void Manager4::onMediaStatusChanged(KWOMediaStatus status)
{
    if (!m_player)
        return;
    if (status == LoadedMedia) {
        // This length is what SyncLive compares answers with, so it has to be read again for each
        // file loaded.
        m_length = m_player->duration();
        qDebug().noquote() << QStringLiteral("live length: %1").arg(m_length);
    }
    qDebug().noquote() << QStringLiteral("live media status changed: %1").arg(Vireo::mediaStatusName(status));
}

void Manager4::onPlay()
{
    if (!m_player)
        return;
    m_player->play();
    m_player->pause(true);
    m_player->setVolume(100);
    // There is no second player to wait for, so the mask goes as soon as the step has run.
    emit signal_live_mask_status_changed(false, 0);
}

void Manager4::onResume()
{
    if (!m_player)
        return;
    m_player->pause(false);
    emit signal_live_mask_status_changed(false, 1);
}

} // namespace pendra
