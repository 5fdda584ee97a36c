#pragma once

#include "trtc/ITRTCCloud.h"

namespace RYL {

// The library's one pointer to the TRTC SDK's shared cloud, taken on first
// need. The main engine asks for its end when it ends; a holder (the device
// manager, which keeps the pointer) defers that end until it lets go, so
// that an ended lesson never pulls the instance from under it. An instance
// still held when the process ends is ended at its exit, before the
// libraries' own teardown, so that its event thread is not running then.
class RyTrtcInstance
{
public:
    static trtc::ITRTCCloud *get();
    // The pointer if set, without creating the instance.
    static trtc::ITRTCCloud *peek();
    // Ends the instance, or, while it is held, once the last holder lets go
    // (unless it is taken again with get() in between).
    static void destroy();
    // get() for a holder, which keeps the pointer until release().
    static trtc::ITRTCCloud *hold();
    static void release();
};

} // namespace RYL
