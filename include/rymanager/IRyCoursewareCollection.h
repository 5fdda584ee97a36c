#pragma once

#include "rymanager/RyCourseware.h"
#include "rymanager/RyManagerExport.h"

namespace RYL {

// A read-only view on one courseware list of the courseware manager. It
// shows the list as it is at the moment of each call; the items belong to
// the manager and stay valid until its release.
class RYMANAGER_API IRyCoursewareCollection
{
public:
    virtual ~IRyCoursewareCollection();

    virtual int count() = 0;
    // The item at index; an index not below count() throws
    // std::out_of_range.
    virtual RyCourseware *at(unsigned index) = 0;
    // The list belongs to the manager: does nothing.
    virtual void clear() = 0;
};

} // namespace RYL
