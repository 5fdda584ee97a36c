#pragma once

#include "rymanager/RyManagerExport.h"

#include <string>

namespace RYL {

// The caller's handler of the playback manager. Calls come on the business
// API's worker threads (or the caller's own thread when initialize fails at
// once); a handler must not release the manager from inside a call.
class RYMANAGER_API IRyPlaybackEventHandler
{
public:
    virtual ~IRyPlaybackEventHandler();

    virtual void onError(int code, std::string message);
    // The room, group and parent-room lists are all in.
    virtual void onInitialized();
};

} // namespace RYL
