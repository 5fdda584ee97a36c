/*
 * Decides from one clock answer whether a player is left alone, stopped, started or moved.
 * Starting and moving both aim ahead of the clock and leave the rest to a delayed step, which a
 * reset can cancel.
 */
#include "pendra/Synchroniser.h"

#include <QDebug>
#include <QTimer>

namespace pendra {

void Synchroniser::arm(const std::function<void()> &step)
{
    // The number is captured now and compared when the timer fires, so a reset in between turns
    // the step into a no-op.
    const quint64 generation = m_generation;
    QTimer::singleShot(m_step_delay, this, [this, generation, step] {
        if (generation == m_generation)
            step();
    });
}

void Synchroniser::syncPlayer(Vireo *player, qint64 length, int pos, const Role &role,
                              const std::function<void()> &playStep, const std::function<void()> &resumeStep,
                              const std::function<void()> &afterEndCheck)
{
    if (!player->isLoaded()) {
        qDebug() << role.loadingText;
        return;
    }
    if (pos < 0)
        return;
    if (pos > length) {
        player->stop();
        emit signal_live_end();
        return;
    }
    if (afterEndCheck)
        afterEndCheck();
    const qint64 target = static_cast<qint64>(pos) + kLeadMs;
    if (player->state() == KWOStoppedState && player->position() <= 0) {
        // Too little is left to start: with a length of 60000, an answer of 50000 gives a target
        // of 60000 and is ignored.
        if (target >= length)
            return;
        arm(playStep);
        player->seek(target);
        player->pause(false);
        emit signal_live_mask_status_changed(true, role.startCode);
        return;
    }
    // At answer 30000 a player at 24000 is 6000 off, so it moves to 40000 and waits there while
    // the clock catches up. One at 26000 is left alone.
    if (player->state() == KWOPlayingState && qAbs(pos - player->position()) >= kDriftMs) {
        if (role.seekLog)
            qDebug() << role.seekLog << target;
        player->seek(target);
        player->pause(true);
        arm(resumeStep);
        emit signal_live_mask_status_changed(true, role.resyncCode);
    }
}

} // namespace pendra
