/*
 * Gives playback events empty default bodies, so handlers override only what they need.
 */
#include "rymanager/IRyPlaybackEventHandler.h"

namespace RYL {

IRyPlaybackEventHandler::~IRyPlaybackEventHandler() = default;

void IRyPlaybackEventHandler::onError(int, std::string) {}

void IRyPlaybackEventHandler::onInitialized() {}

} // namespace RYL
