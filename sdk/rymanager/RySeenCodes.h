#pragma once

#include <cstddef>
#include <deque>
#include <set>
#include <string>

namespace RYL {

// The codes of the messages handed over lately, so that a message that
// comes again (a reconnect's offline list, a second topic) is dropped.
// Bounded: beyond `maxCount` codes or `maxBytes` of them the oldest are
// forgotten. Not thread-safe: its owner guards it.
class RySeenCodes
{
public:
    RySeenCodes(size_t maxCount, size_t maxBytes);

    bool contains(const std::string &code) const;
    // A code already held stays where it is.
    void remember(const std::string &code);
    void clear();
    size_t count() const { return m_order.size(); }
    size_t bytes() const { return m_bytes; }

private:
    void forgetOldest();

    const size_t m_maxCount;
    const size_t m_maxBytes;
    std::set<std::string> m_codes;
    std::deque<std::set<std::string>::const_iterator> m_order; // oldest first
    size_t m_bytes = 0;
};

} // namespace RYL
