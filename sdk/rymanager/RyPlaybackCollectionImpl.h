#pragma once

#include "rymanager/RyGuardedList.h"

#include "rymanager/IRyPlaybackCollection.h"

namespace RYL {

// A view of one of the playback manager's lists: always its current content.
class RyPlaybackCollectionImpl : public IRyPlaybackCollection
{
public:
    explicit RyPlaybackCollectionImpl(const RyGuardedList<IRyPlayback *> &list)
        : m_list(list)
    {
    }

    IRyPlayback *get(unsigned index) override { return m_list.at(index); }
    int size() override { return m_list.size(); }

private:
    const RyGuardedList<IRyPlayback *> &m_list;
};

} // namespace RYL
