/*
 * Turns the engine's numeric notices into calls on the caller's handler, with user ids as text. It
 * keeps no state and calls the handler directly, on the thread that brought the notice.
 */
#include "rylivertc/RyAgoraEventRelay.h"

#include <vector>

namespace RYL {

void RyAgoraEventRelay::userJoined(IRyLiveEngineEventHandler *handler, const std::string &shareUserId,
                                   agora::rtc::UserId uid, int elapsedMs)
{
    const std::string id = std::to_string(uid);
    // Compared as text, so the share id must be plain decimal: "007" would not match user 7.
    if (handler && id != shareUserId)
        handler->onUserJoined(id.c_str(), elapsedMs);
}

void RyAgoraEventRelay::userOffline(IRyLiveEngineEventHandler *handler, const std::string &shareUserId,
                                    agora::rtc::UserId uid, int reason)
{
    const std::string id = std::to_string(uid);
    if (handler && id != shareUserId)
        handler->onUserOffline(id.c_str(), reason);
}

void RyAgoraEventRelay::speakerVolumes(IRyLiveEngineEventHandler *handler, const agora::rtc::SpeakerVolume *speakers,
                                       unsigned int count, int totalVolume)
{
    if (!handler)
        return;
    // A null array counts as no speakers, and the handler still gets the total.
    if (!speakers)
        count = 0;
    std::vector<RyLiveVolumeInfo> volumes(count);
    for (unsigned int i = 0; i < count; ++i) {
        volumes[i].userId = std::to_string(speakers[i].uid);
        // Multiplied first, as integer division would give 0 below 255: 128 becomes 12800 / 255 =
        // 50.
        volumes[i].volume = static_cast<int32_t>(speakers[i].volume * 100 / 255);
    }
    // The array lives only during this call, so a handler must copy what it keeps.
    handler->onUserVoiceVolume(volumes.data(), count, totalVolume);
}

} // namespace RYL
