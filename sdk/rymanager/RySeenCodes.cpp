/*
 * A set answers whether a code is held, and a deque of iterators into it keeps the order of
 * arrival, so the oldest code is dropped without a search or a second copy of its text.
 */
#include "rymanager/RySeenCodes.h"

namespace RYL {

RySeenCodes::RySeenCodes(size_t maxCount, size_t maxBytes)
    : m_maxCount(maxCount)
    , m_maxBytes(maxBytes)
{
}

bool RySeenCodes::contains(const std::string &code) const
{
    return m_codes.count(code) > 0;
}

void RySeenCodes::remember(const std::string &code)
{
    if (m_maxCount == 0 || code.size() > m_maxBytes || contains(code))
        return;
    // With maxBytes 10 and codes of 4 and 5 bytes held, one of 3 drops the first (9 + 3 > 10) and
    // then fits (5 + 3 = 8).
    while (!m_order.empty() && (m_order.size() >= m_maxCount || m_bytes + code.size() > m_maxBytes))
        forgetOldest();
    m_order.push_back(m_codes.insert(code).first);
    m_bytes += code.size();
}

void RySeenCodes::clear()
{
    m_order.clear();
    m_codes.clear();
    m_bytes = 0;
}

void RySeenCodes::forgetOldest()
{
    // The size must be read before erase invalidates the iterator.
    m_bytes -= m_order.front()->size();
    m_codes.erase(m_order.front());
    m_order.pop_front();
}

} // namespace RYL
