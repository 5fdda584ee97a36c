#pragma once

#include "rymanager/RyGuardedList.h"

#include "rymanager/IRyPlaybackMediaCollection.h"

namespace RYL {

// A view of a playback's media list: always its current content.
class RyPlaybackMediaCollectionImpl : public IRyPlaybackMediaCollection
{
public:
    explicit RyPlaybackMediaCollectionImpl(const RyGuardedList<IRyPlaybackMedia *> &list)
        : m_list(list)
    {
    }

    int size() override { return m_list.size(); }
    IRyPlaybackMedia *get(unsigned index) override { return m_list.at(index); }

private:
    const RyGuardedList<IRyPlaybackMedia *> &m_list;
};

} // namespace RYL
