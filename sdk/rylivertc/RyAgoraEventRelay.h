#pragma once

#include "agora/AgoraTypes.h"
#include "rylivertc/IRyLiveEngineEventHandler.h"

#include <string>

namespace RYL {

// The notices that the Agora engine and its sub-engines hand on alike: a
// member's arrival or departure (never that of the own screen-share user)
// and the speakers' volumes. A null handler hears nothing.
class RyAgoraEventRelay
{
public:
    static void userJoined(IRyLiveEngineEventHandler *handler, const std::string &shareUserId, agora::rtc::UserId uid,
                           int elapsedMs);
    static void userOffline(IRyLiveEngineEventHandler *handler, const std::string &shareUserId, agora::rtc::UserId uid,
                            int reason);
    // Volumes 0..255 become 0..100; the total is passed as it came.
    static void speakerVolumes(IRyLiveEngineEventHandler *handler, const agora::rtc::SpeakerVolume *speakers,
                               unsigned int count, int totalVolume);
};

} // namespace RYL
