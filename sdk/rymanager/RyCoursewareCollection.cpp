/*
 * Gives read access to a list owned elsewhere, taking the lock for each call. A null list acts as
 * empty, and the lock is then not touched.
 */
#include "rymanager/RyCoursewareCollection.h"

#include <stdexcept>

namespace RYL {

IRyCoursewareCollection::~IRyCoursewareCollection() = default;

RyCoursewareCollection::RyCoursewareCollection(const RyCoursewareItems *items, std::recursive_mutex *lock)
    : m_items(items)
    , m_lock(lock)
{
}

int RyCoursewareCollection::count()
{
    if (!m_items)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(*m_lock);
    return static_cast<int>(m_items->size());
}

// The lock is released on return, so the pointer is valid only while the list keeps that item.
RyCourseware *RyCoursewareCollection::at(unsigned index)
{
    if (!m_items)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(*m_lock);
    if (index >= m_items->size())
        throw std::out_of_range("invalid vector<T> subscript");
    return (*m_items)[index].get();
}

void RyCoursewareCollection::clear() {}

} // namespace RYL
