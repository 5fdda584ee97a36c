#include "rylivertc/RyOwedEnterAnswers.h"

namespace RYL {

void RyOwedEnterAnswers::sent()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_owed;
}

bool RyOwedEnterAnswers::takeIsEnded()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An answer the engine never asked for (none owed) is passed on as
    // before.
    if (m_owed == 0)
        return false;
    --m_owed;
    if (m_ended == 0)
        return false;
    --m_ended;
    return true;
}

bool RyOwedEnterAnswers::endSession()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_ended = m_owed;
    return m_ended > 0;
}

} // namespace RYL
