#pragma once

#include "rymanager/IRyPlaybackMediaCollection.h"
#include "rymanager/RyManagerExport.h"
#include "rymanager/RyPlaybackRecords.h"

#include <string>

namespace RYL {

// One recorded playback of a room. The SDK owns it; the pointer stays valid
// for the life of the process.
class RYMANAGER_API IRyPlayback
{
public:
    virtual ~IRyPlayback();

    virtual RyPlaybackRecordMapping *getRecordMapping() = 0;
    virtual int getReserved() = 0;
    virtual int getPlaybackVersion() = 0;
    // 0 never played, 3 play asked before it could play, 4 playing,
    // 5 paused, 7 stopped.
    virtual int getState() = 0;
    virtual IRyPlaybackMediaCollection *getMediaCollection() = 0;
    virtual RyPlaybackMessageSet getMessages() = 0;
    // The scene that applies at the timeline's current time.
    virtual std::string getSceneContent() = 0;
    virtual int getExtraValue() = 0;
    // Media, messages and scenes have all been loaded.
    virtual bool isLoaded() = 0;
};

} // namespace RYL
