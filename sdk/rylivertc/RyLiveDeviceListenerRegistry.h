#pragma once

#include "rylivertc/RyLiveDeviceListenerHandler.h"

#include <map>
#include <mutex>

namespace RYL {

// The process's device listeners by key (the HRTC back end uses 3). Listeners
// run under the registry's lock, so they must not call back into it.
class RyLiveDeviceListenerRegistry
{
public:
    static RyLiveDeviceListenerRegistry &getInstance();

    // Replaces any listener of the key.
    void registerListener(int key, RyLiveDeviceListenerHandler *listener);
    void unregisterListener(int key);
    size_t count();

    void notifyDeviceChanged(int deviceType, const char *deviceName);
    void notifyRecordingVolumeChanged(int volume);
    void notifyPlaybackVolumeChanged(int volume);

private:
    std::mutex m_lock;
    std::map<int, RyLiveDeviceListenerHandler *> m_listeners;
};

} // namespace RYL
