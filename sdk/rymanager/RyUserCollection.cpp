/*
 * Keeps a member count and an index-to-member map behind one mutex; entries leave as copies, so no
 * caller holds a reference into the map.
 */
#include "rymanager/RyUserCollection.h"

namespace RYL {

IRyUserCollection::~IRyUserCollection() = default;

int32_t RyUserCollection::count()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
}

RyUserInfo RyUserCollection::at(int32_t index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries[index];
}

void RyUserCollection::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_count = 0;
    m_entries.clear();
}

void RyUserCollection::reset(int32_t count, std::map<int32_t, RyUserInfo> entries)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The count is stored as given, without comparing it to the number of entries.
    m_count = count;
    m_entries = std::move(entries);
}

} // namespace RYL
