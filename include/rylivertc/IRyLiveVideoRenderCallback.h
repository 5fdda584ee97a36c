#pragma once

#include "rylivertc/RyLiveRecords.h"

namespace RYL {

// Implemented by the caller: frames of a user ("" the local preview), on
// the vendor's render thread.
class RYLIVERTC_API IRyLiveVideoRenderCallback
{
public:
    virtual ~IRyLiveVideoRenderCallback() = default;
    virtual void onRenderVideoFrame(const char *userId, RyLiveVideoFrame *frame) = 0;
};

} // namespace RYL
