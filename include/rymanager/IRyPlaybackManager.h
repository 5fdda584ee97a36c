#pragma once

#include "rymanager/IRyPlaybackCollection.h"
#include "rymanager/IRyPlaybackEventHandler.h"
#include "rymanager/IRyPlaybackTimer.h"
#include "rymanager/RyManagerExport.h"

namespace RYL {

// The recorded playbacks of the current classroom session: the lists of the
// room, its group and its parent room, and the one playback timer.
class RYMANAGER_API IRyPlaybackManager
{
public:
    virtual ~IRyPlaybackManager();

    // Asks for the three lists; versionSelector 0 asks for the playback
    // versions "1.0,2.0", 1 for "1.0", 2 for "2.0". Always 0.
    virtual int initialize(const int *versionSelector) = 0;
    // initialize with the selector 1.
    virtual int initialize() = 0;
    virtual void registerPlaybackEventHandler(IRyPlaybackEventHandler *handler) = 0;
    virtual void unregisterPlaybackEventHandler(IRyPlaybackEventHandler *handler) = 0;
    // Empties the lists and the handlers and resets the timer. Always 0.
    virtual int release() = 0;
    virtual IRyPlaybackCollection *getRoomPlaybacks() = 0;
    virtual IRyPlaybackCollection *getParentRoomPlaybacks() = 0;
    virtual IRyPlaybackTimer *getPlaybackTimer() = 0;
    virtual IRyPlaybackCollection *getGroupPlaybacks() = 0;
};

} // namespace RYL

// The process-wide playback manager, created on the first call.
RYMANAGER_API RYL::IRyPlaybackManager *getPlaybackManager();
