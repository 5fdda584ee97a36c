/*
 * Measures how long the position has stayed the same: a first look or a new position starts the
 * count, and shouldMove false drops it.
 */
#include "playback/PlayBackStallWatch.h"

namespace playback {

bool PlayBackStallWatch::stalled(bool shouldMove, qint64 positionMs, qint64 nowMs)
{
    if (!shouldMove) {
        reset();
        return false;
    }
    if (m_since < 0 || positionMs != m_position) {
        m_since = nowMs;
        m_position = positionMs;
        return false;
    }
    if (nowMs - m_since < m_stallMs)
        return false;
    m_since = nowMs;
    return true;
}

void PlayBackStallWatch::reset()
{
    m_since = -1;
    m_position = -1;
}

} // namespace playback
