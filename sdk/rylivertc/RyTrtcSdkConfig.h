#pragma once

#include <string>

namespace RYL {

// "RySdkConfig.ini" beside the program: the TRTC back end's settings.
class RyTrtcSdkConfig
{
public:
    static std::string defaultPath();
    // [Trtc] UseTrtcDeviceChange, 0 when missing.
    static int useTrtcDeviceChange(const std::string &path = defaultPath());
};

} // namespace RYL
