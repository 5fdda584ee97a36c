/*
 * Gives the playback timer events empty default bodies, so that a handler overrides only those it
 * needs and the rest are ignored.
 */
#include "rymanager/IRyPlaybackTimerEventHandler.h"

namespace RYL {

IRyPlaybackTimerEventHandler::~IRyPlaybackTimerEventHandler() = default;

void IRyPlaybackTimerEventHandler::onProgress(int64_t, int64_t) {}
void IRyPlaybackTimerEventHandler::onPlaybackChanged(IRyPlayback *, IRyPlayback *) {}
void IRyPlaybackTimerEventHandler::onLoaded() {}
void IRyPlaybackTimerEventHandler::onReservedEvent1() {}
void IRyPlaybackTimerEventHandler::onPlay() {}
void IRyPlaybackTimerEventHandler::onPause() {}
void IRyPlaybackTimerEventHandler::onSeekBegin() {}
void IRyPlaybackTimerEventHandler::onSeekEnd() {}
void IRyPlaybackTimerEventHandler::onReservedEvent2() {}
void IRyPlaybackTimerEventHandler::onStop() {}
void IRyPlaybackTimerEventHandler::onMediaActive(IRyPlaybackMedia *) {}
void IRyPlaybackTimerEventHandler::onMediaInactive(IRyPlaybackMedia *) {}
void IRyPlaybackTimerEventHandler::onSceneChanged() {}
// An error is dropped silently unless the handler overrides this.
void IRyPlaybackTimerEventHandler::onError(int, std::string) {}

} // namespace RYL
