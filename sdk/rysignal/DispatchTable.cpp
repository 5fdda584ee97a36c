/*
 * Keeps handler pointers in an ordered map without owning them: removal or clearing deletes no
 * handler, and lookup only reads the map.
 */
#include "rysignal/DispatchTable.h"

#include "rysignal/TopicFilter.h"

namespace RYL {
namespace rysignal {

void DispatchTable::set(const std::string &key, Handler *handler)
{
    // A repeated key replaces the pointer; a null handler still makes an entry that contains() and
    // size() count.
    m_handlers[key] = handler;
}

void DispatchTable::remove(const std::string &key)
{
    m_handlers.erase(key);
}

void DispatchTable::clear()
{
    m_handlers.clear();
}

bool DispatchTable::contains(const std::string &key) const
{
    return m_handlers.count(key) != 0;
}

size_t DispatchTable::size() const
{
    return m_handlers.size();
}

DispatchTable::Handler *DispatchTable::find(const std::string &topic) const
{
    // Without this, an empty topic would match the point-to-point entry's empty key exactly.
    if (topic.empty())
        return nullptr;
    const auto exact = m_handlers.find(topic);
    if (exact != m_handlers.end() && exact->second)
        return exact->second;
    // Byte order decides between overlapping filters: for "a/b", "a/#" is tried before "a/+", as
    // '#' sorts before '+'.
    for (const auto &entry : m_handlers) {
        if (entry.second && TopicFilter::hasWildcard(entry.first) && TopicFilter::matches(entry.first, topic))
            return entry.second;
    }
    if (topic.find("p2p") != std::string::npos) {
        const auto p2p = m_handlers.find(std::string());
        if (p2p != m_handlers.end())
            return p2p->second;
    }
    return nullptr;
}

} // namespace rysignal
} // namespace RYL
