#pragma once

#include "rylivertc/RyLiveRecords.h"

namespace RYL {

// Implemented by the caller: locally captured microphone audio (userId "").
class RYLIVERTC_API IRyLiveAudioFrameCallback
{
public:
    virtual ~IRyLiveAudioFrameCallback() = default;
    virtual void onAudioFrame(const char *userId, RyLiveAudioFrame *frame) = 0;
};

} // namespace RYL
