#pragma once

#include "rymanager/RyManagerExport.h"

#include <cstdint>
#include <string>

namespace RYL {

class IRyPlayback;
class IRyPlaybackMedia;

// The caller's handler of the playback timer. onProgress comes on the
// timeline thread, load events (onLoaded, onError) on the business API's
// worker threads, the others on the thread of the operation that raised
// them. A handler must not select a playback, nor call the operation that
// raised its event, from inside a call.
class RYMANAGER_API IRyPlaybackTimerEventHandler
{
public:
    virtual ~IRyPlaybackTimerEventHandler();

    // Every 100 ms while playing: the main media's position and the time.
    virtual void onProgress(int64_t position, int64_t currentTime);
    // Another playback was selected; previous is null the first time.
    virtual void onPlaybackChanged(IRyPlayback *previous, IRyPlayback *next);
    // The selected playback's media, messages and scenes are all in.
    virtual void onLoaded();
    // Not raised by this SDK.
    virtual void onReservedEvent1();
    virtual void onPlay();
    virtual void onPause();
    virtual void onSeekBegin();
    virtual void onSeekEnd();
    // Not raised by this SDK.
    virtual void onReservedEvent2();
    virtual void onStop();
    // The timeline entered a media's span (start and end included).
    virtual void onMediaActive(IRyPlaybackMedia *media);
    // The timeline left an active media's span.
    virtual void onMediaInactive(IRyPlaybackMedia *media);
    // Another scene applies; read it with IRyPlayback::getSceneContent.
    virtual void onSceneChanged();
    // A part of the load failed (-1060201 metadata or video paths,
    // -1060202 messages, -1060203 scenes).
    virtual void onError(int code, std::string message);
};

} // namespace RYL
