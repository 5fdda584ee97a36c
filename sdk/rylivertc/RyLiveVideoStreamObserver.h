#pragma once

#include "rylivertc/RyLiveRecords.h"

namespace RYL {

// Receives the rendered frames of another room, routed by the HRTC main
// engine through the holder's room map.
class RyLiveVideoStreamObserver
{
public:
    virtual ~RyLiveVideoStreamObserver() = default;
    virtual void onRenderFrame(const char *userId, RyLiveVideoFrame *frame) = 0;
};

} // namespace RYL
