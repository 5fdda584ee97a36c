#include "rysignal/RyElapsedTimer.h"

#include <chrono>

namespace RYL {
namespace rysignal {

int64_t RyElapsedTimer::nowNs()
{
    using namespace std::chrono;
    // high_resolution_clock is not guaranteed to be steady; steady_clock is
    // the monotonic clock with the finest resolution we can rely on.
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void RyElapsedTimer::start()
{
    m_startNs = nowNs();
    m_started = true;
}

void RyElapsedTimer::restart()
{
    m_startNs = nowNs();
}

int64_t RyElapsedTimer::elapsedMs() const
{
    if (!m_started)
        return -1;
    return (nowNs() - m_startNs) / 1000000;
}

} // namespace rysignal
} // namespace RYL
