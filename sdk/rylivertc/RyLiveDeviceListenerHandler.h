#pragma once

namespace RYL {

// A back end that follows the device choices made through the TRTC device
// manager. Owned by whoever registers it; never deleted through this type.
class RyLiveDeviceListenerHandler
{
public:
    // type: 1 microphone, 2 speaker, 3 camera; the device by its name.
    virtual int onDeviceChanged(int deviceType, const char *deviceName) = 0;
    virtual void onRecordingVolumeChanged(int volume) = 0;
    virtual void onPlaybackVolumeChanged(int volume) = 0;

protected:
    ~RyLiveDeviceListenerHandler() = default;
};

} // namespace RYL
