#pragma once

#include "trtc/ITRTCCloud.h"

namespace RYL {

// The library's one pointer to the TRTC SDK's shared cloud: taken on first
// need, given back only by the main engine's destructor.
class RyTrtcInstance
{
public:
    static trtc::ITRTCCloud *get();
    // The pointer if set, without creating the instance.
    static trtc::ITRTCCloud *peek();
    static void destroy();
};

} // namespace RYL
