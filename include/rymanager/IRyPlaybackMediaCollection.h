#pragma once

#include "rymanager/IRyPlaybackMedia.h"
#include "rymanager/RyManagerExport.h"

namespace RYL {

// The media of a playback as they are now. get() with an index not below
// size() throws std::out_of_range.
class RYMANAGER_API IRyPlaybackMediaCollection
{
public:
    virtual ~IRyPlaybackMediaCollection();

    virtual int size() = 0;
    virtual IRyPlaybackMedia *get(unsigned index) = 0;
};

} // namespace RYL
