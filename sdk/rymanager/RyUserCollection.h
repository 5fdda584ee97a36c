#pragma once

#include "rymanager/IRyUserCollection.h"

#include <map>
#include <mutex>

namespace RYL {

// The room manager's user list as handed to the caller: members by index.
class RyUserCollection : public IRyUserCollection
{
public:
    ~RyUserCollection() override = default;

    int32_t count() override;
    // A copy of the entry; an index without an entry gets a new empty one,
    // which is kept without changing the count.
    RyUserInfo at(int32_t index) override;
    void clear() override;

    // Replaces count and entries.
    void reset(int32_t count, std::map<int32_t, RyUserInfo> entries);

private:
    std::mutex m_lock;
    int32_t m_count = 0;
    std::map<int32_t, RyUserInfo> m_entries;
};

} // namespace RYL
