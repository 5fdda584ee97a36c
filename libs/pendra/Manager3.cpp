/*
 * Applies the shared sync rule to a camera player and a courseware player, each measured against
 * its own length. SetPlayers must come before EnterLive, so that the status signal which delivers
 * a player's length is already connected when loading starts. After that, each SyncLive call may
 * arm a delayed play or resume step, and the step that finds the other player playing takes the
 * mask away. Reset cuts the connections and drops steps still waiting.
 */
#include "pendra/Manager3.h"

#include <QDebug>

namespace pendra {

Manager3::Manager3(QObject *parent)
    : Synchroniser(parent)
{
}

// Pointers alone are not enough to let go of a player: its signals would still arrive, and a step
// armed for the old lesson would act on whichever player is set next.
void Manager3::Reset()
{
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_cam_player = nullptr;
    m_cw_player = nullptr;
    forgetPendingSteps();
}

void Manager3::SetPlayers(Vireo *cam_player, Vireo *cw_player)
{
    Reset();
    m_cam_player = cam_player;
    m_cw_player = cw_player;
    if (cam_player) {
        m_connections << connect(cam_player, &Vireo::mediaStatusChanged, this, &Manager3::onCamMediaStatusChanged)
                      << connect(cam_player, &Vireo::positionChanged, this, &Manager3::signal_position_changed);
    }
    // The courseware position is not forwarded; two sources would announce seconds twice.
    if (cw_player)
        m_connections << connect(cw_player, &Vireo::mediaStatusChanged, this, &Manager3::onCwMediaStatusChanged);
}

void Manager3::EnterLive(const QString &cw_url, const QString &cam_url)
{
    if (m_cw_player) {
        m_cw_url = cw_url;
        m_cw_player->setFile(cw_url);
        m_cw_player->load();
    }
    if (m_cam_player) {
        m_cam_url = cam_url;
        m_cam_player->setFile(cam_url);
        m_cam_player->load();
    }
}

void Manager3::LeaveLive()
{
    m_cam_url.clear();
    m_cw_url.clear();
    m_cam_length = 0;
    m_cw_length = 0;
}

void Manager3::SyncLive(int pos)
{
    if (!holdsBoth())
        return;
    // The codes tell the mask signals apart: 2 and 3 for the camera's start and resync, 0 and 1
    // for the courseware's.
    static const Role cam{"cam live is loading.", 2, 3, "3FenPing SeekTo:"};
    static const Role cw{"cw live is loading.", 0, 1, nullptr};
    syncPlayer(
        m_cam_player, m_cam_length, pos, cam, [this] { onCamPlay(); }, [this] { onCamResume(); });
    // The first player's stop may have ended the lesson's hold on the players.
    if (!holdsBoth())
        return;
    syncPlayer(
        m_cw_player, m_cw_length, pos, cw, [this] { onCwPlay(); }, [this] { onCwResume(); });
}

void Manager3::onCamMediaStatusChanged(KWOMediaStatus status)
{
    if (!holdsBoth())
        return;
    if (status == LoadedMedia) {
        // The length is taken only at LoadedMedia. Until both players have reported, LiveLength
        // gives the smaller value, 0 in a first lesson.
        m_cam_length = m_cam_player->duration();
        qDebug().noquote() << QStringLiteral("cam live length: %1").arg(m_cam_length);
    }
    qDebug().noquote() << QStringLiteral("cam live media status changed: %1").arg(Vireo::mediaStatusName(status));
}

void Manager3::onCwMediaStatusChanged(KWOMediaStatus status)
{
    if (!holdsBoth())
        return;
    if (status == LoadedMedia) {
        m_cw_length = m_cw_player->duration();
        qDebug().noquote() << QStringLiteral("cw live length: %1").arg(m_cw_length);
    }
    qDebug().noquote() << QStringLiteral("cw live media status changed: %1").arg(Vireo::mediaStatusName(status));
}

void Manager3::playStep(Vireo *player, Vireo *other, int volume, int code)
{
    player->play();
    player->pause(true);
    player->setVolume(volume);
    // The player that finishes first leaves the mask signal to the other one, whose step then
    // finds this one playing.
    if (other->state() == KWOPlayingState)
        emit signal_live_mask_status_changed(false, code);
}

void Manager3::resumeStep(Vireo *player, Vireo *other, int code)
{
    player->pause(false);
    if (other->state() == KWOPlayingState)
        emit signal_live_mask_status_changed(false, code);
}

void Manager3::onCamPlay()
{
    // Volume 100 here and 0 for the courseware player, so the sound comes from the camera
    // recording alone.
    if (holdsBoth())
        playStep(m_cam_player, m_cw_player, 100, 2);
}

void Manager3::onCamResume()
{
    if (holdsBoth())
        resumeStep(m_cam_player, m_cw_player, 3);
}

void Manager3::onCwPlay()
{
    if (holdsBoth())
        playStep(m_cw_player, m_cam_player, 0, 0);
}

void Manager3::onCwResume()
{
    if (holdsBoth())
        resumeStep(m_cw_player, m_cam_player, 1);
}

} // namespace pendra
