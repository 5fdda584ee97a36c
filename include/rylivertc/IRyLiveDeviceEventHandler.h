#pragma once

#include "rylivertc/RyLiveRtcExport.h"

namespace RYL {

// Caller-side events of the device manager, on the vendor's threads. The
// manager never deletes the handler.
class RYLIVERTC_API IRyLiveDeviceEventHandler
{
public:
    virtual ~IRyLiveDeviceEventHandler() = default;
    virtual void onError(int code, const char *message) = 0;
    virtual void onCameraReady() = 0;
    virtual void onMicReady() = 0;
    virtual void onTestMicVolume(unsigned volume) = 0;
    virtual void onTestSpeakerVolume(unsigned volume) = 0;
};

} // namespace RYL
