#pragma once

#include "rymanager/IRyPlayback.h"
#include "rymanager/RyManagerExport.h"

namespace RYL {

// One list of playbacks as it is now. get() with an index not below size()
// throws std::out_of_range.
class RYMANAGER_API IRyPlaybackCollection
{
public:
    virtual ~IRyPlaybackCollection();

    virtual IRyPlayback *get(unsigned index) = 0;
    virtual int size() = 0;
};

} // namespace RYL
