#pragma once

#include "rymanager/IRyPlayback.h"
#include "rymanager/IRyPlaybackMedia.h"
#include "rymanager/IRyPlaybackTimerEventHandler.h"
#include "rymanager/IRySignalMessageHandler.h"
#include "rymanager/RyManagerExport.h"
#include "rymanager/RyPlaybackRecords.h"

#include <vector>

namespace RYL {

// Plays one recorded playback as a timeline: loads its media, messages and
// scenes, reports progress while playing, and as the caller moves the
// position switches media on and off, delivers the recorded messages whose
// time has come to the handlers registered for their type, and follows the
// scenes. The caller owns the media player: it names the main media, keeps
// that media's position current and reports positions through
// updatePosition.
class RYMANAGER_API IRyPlaybackTimer
{
public:
    virtual ~IRyPlaybackTimer();

    virtual void registerTimerEventHandler(IRyPlaybackTimerEventHandler *handler) = 0;
    virtual void unregisterTimerEventHandler(IRyPlaybackTimerEventHandler *handler) = 0;
    virtual void registerMessageHandler(int code, IRySignalMessageHandler *handler) = 0;
    virtual void unregisterMessageHandler(int code, IRySignalMessageHandler *handler) = 0;
    // Selects a playback whose messages are merged with those of the
    // listed ones, and loads it again.
    virtual void setPlayback(IRyPlayback *playback, std::vector<RyPlaybackMergeEntry> merged) = 0;
    // Selects a playback and loads it when it is not loaded yet.
    virtual void setPlayback(IRyPlayback *playback) = 0;
    virtual void setMainMedia(IRyPlaybackMedia *media) = 0;
    virtual void updatePosition(int ms) = 0;
    virtual int getPosition() = 0;
    virtual int getDuration() = 0;
    virtual void play() = 0;
    virtual void seek(int ms) = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
};

} // namespace RYL
