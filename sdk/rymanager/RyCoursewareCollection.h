#pragma once

#include "rymanager/IRyCoursewareCollection.h"

#include <memory>
#include <mutex>
#include <vector>

namespace RYL {

// The items of one courseware list, owned by the courseware manager.
using RyCoursewareItems = std::vector<std::unique_ptr<RyCourseware>>;

// A view on one list of the courseware manager, read under the manager's
// lock (which may be held already by a handler's call on this thread).
class RyCoursewareCollection : public IRyCoursewareCollection
{
public:
    RyCoursewareCollection(const RyCoursewareItems *items, std::recursive_mutex *lock);

    int count() override;
    // Throws std::out_of_range("invalid vector<T> subscript") for an index
    // not below count().
    RyCourseware *at(unsigned index) override;
    void clear() override;

private:
    const RyCoursewareItems *m_items;
    std::recursive_mutex *m_lock;
};

} // namespace RYL
