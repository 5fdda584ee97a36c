#pragma once

#include "rylivertc/RyLiveRtcExport.h"

#include <cstdint>
#include <string>

namespace RYL {

// Device types: 1 microphone (recording), 2 speaker (playback), 3 camera.
enum RyDeviceType : int32_t { RY_DEVICE_MIC = 1, RY_DEVICE_SPEAKER = 2, RY_DEVICE_CAMERA = 3 };

struct RYLIVERTC_API RyDeviceInfo
{
    std::string deviceName;
    std::string deviceId;
    int32_t type = 0;
};

} // namespace RYL
