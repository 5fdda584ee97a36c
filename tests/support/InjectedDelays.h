#pragma once

#include "WaitScale.h"

#include <algorithm>

namespace testsupport {

// Delays that a test injects (a reply the school server holds back, a pause
// of a peer) and that must stay below a timer of the product, or the
// product would see a time-out where the test means a late answer. They
// grow with this run's waits (WaitScale.h), so that their order still holds
// on a slow run, but all by one factor, fixed when the object is made, and
// never so far that the longest of them passes half of the timer: the
// other half is the room the request itself has on a slow run. A delay
// longer than that to begin with keeps its length.
class InjectedDelays
{
public:
    // productTimerMs: the timer the delays must stay below; longestMs: the
    // longest delay that will be asked for; runScale: how much longer this
    // run's waits may take.
    InjectedDelays(int productTimerMs, int longestMs, double runScale = waitScale())
    {
        const double room = productTimerMs / 2.0 / std::max(longestMs, 1);
        m_scale = std::max(1.0, std::min(runScale, room));
    }

    // The delay of ms milliseconds (at most the longest given) on this run.
    int ms(int ms) const { return static_cast<int>(ms * m_scale); }
    double scale() const { return m_scale; }

private:
    double m_scale = 1;
};

} // namespace testsupport
