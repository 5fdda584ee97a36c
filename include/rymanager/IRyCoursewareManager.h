#pragma once

#include "rymanager/IRyCoursewareCollection.h"
#include "rymanager/IRyCoursewareEventHandler.h"
#include "rymanager/RyCourseware.h"
#include "rymanager/RyManagerExport.h"

namespace RYL {

// The courseware of a classroom session: loads the courseware lists of the
// member's room and of its parent room after the room login and offers them
// as two read-only collections.
class RYMANAGER_API IRyCoursewareManager
{
public:
    virtual ~IRyCoursewareManager();

    // Asks for both lists (the room's only, when it has no parent room);
    // onInitialized follows once both are in. Each call starts over: its
    // lists replace those of earlier calls, whose replies no longer count.
    // Returns 0.
    virtual int initialize() = 0;
    // Forgets the handlers and the lists; a reply still under way changes
    // nothing.
    virtual void release() = 0;
    // The same collection on every call.
    virtual IRyCoursewareCollection *getRoomCoursewares() = 0;
    virtual IRyCoursewareCollection *getParentRoomCoursewares() = 0;
    // The room's item with that id, else the parent room's, else null.
    virtual RyCourseware *getCourseware(int id) = 0;
    // A null handler is ignored; a handler added twice is called twice.
    virtual void registerEventHandler(IRyCoursewareEventHandler *handler) = 0;
    virtual void unregisterEventHandler(IRyCoursewareEventHandler *handler) = 0;
};

} // namespace RYL

// The process-wide courseware manager, made on the first call; callers never
// delete it.
RYMANAGER_API RYL::IRyCoursewareManager *getCoursewareManager();
