#pragma once

#include "trtc/TRTCTypeDef.h"

// Test control of the TRTC SDK layer; the simulated rooms have their own
// (rtcsim::control).
namespace trtcsim {

// While refused, getTRTCShareInstance makes no instance and answers null,
// as an SDK that could not start; an instance already made is still given.
TRTC_API void refuseShareInstance(bool refuse);

} // namespace trtcsim
