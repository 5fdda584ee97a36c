#pragma once

// The entry points of the RTC engine library. Every function may be called
// from any thread and never throws.

#include "rylivertc/IRyBeautyManager.h"
#include "rylivertc/IRyLiveDeviceManager.h"
#include "rylivertc/IRyLiveEngine.h"
#include "rylivertc/RyLiveRecords.h"
#include "rylivertc/RyLiveRtcExport.h"

extern "C" {

// The main engine of a kind (1 TRTC, 2 Agora, 3 HRTC, 4 Xylink), made on the
// first call for that kind and kept for the life of the process; the same
// pointer on every call; null for any other kind. Never deleted by the caller.
RYLIVERTC_API RYL::IRyLiveEngine *getEngine(RYL::RY_LIVE_ENGINE_TYPE type);

// A new sub-engine on every call (1 TRTC, 2 Agora, 3 HRTC; null otherwise).
// The caller owns it: `release`, then delete.
RYLIVERTC_API RYL::IRyLiveEngine *getSubEngine(RYL::RY_LIVE_ENGINE_TYPE type);

// The process's device manager over the TRTC devices, made on first use.
RYLIVERTC_API RYL::IRyLiveDeviceManager *getDeviceManager();

// The process's beauty manager, made on first use and kept for the life of
// the process. The first call also opens the virtual-camera package's
// green-screen library; without it the green screen is never reset.
RYLIVERTC_API RYL::IRyBeautyManager *getBeautyManager();

} // extern "C"
