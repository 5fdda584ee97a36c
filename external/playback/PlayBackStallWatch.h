#pragma once

#include <QtGlobal>

namespace playback {

// Tells when a stream that should be playing stands still. The media back
// end can leave a stream's pipeline paused at its start while it reports the
// stream as playing with its media buffered (seen when the GUI thread is held
// for a while just as a stream starts, as on a loaded machine): its picture
// and its position then stay where they are for good. The stream shows the
// watch what it sees, on a steady clock; when the position has not moved for
// the stall time while the stream should play, the watch says so once, and
// waits the whole time again before it says so anew.
class PlayBackStallWatch
{
public:
    static constexpr qint64 kDefaultStallMs = 3000;

    void setStallMs(qint64 ms) { m_stallMs = qMax<qint64>(1, ms); }
    qint64 stallMs() const { return m_stallMs; }

    // One look at the stream at nowMs: whether it should be moving (playing
    // with its media loaded) and where it is. True when it stood still for the
    // whole stall time.
    bool stalled(bool shouldMove, qint64 positionMs, qint64 nowMs);
    void reset();

private:
    qint64 m_stallMs = kDefaultStallMs;
    qint64 m_since = -1; // when the position was last seen to change; -1: not watching
    qint64 m_position = -1;
};

} // namespace playback
