/*
 * Keeps one listener per key for the whole process and passes device and volume changes on in
 * ascending key order. Listeners are called with the registry's mutex held: an unregister on
 * another thread returns only after a running notification has ended, and a listener must not call
 * back into the registry, as the mutex is not recursive.
 */
#include "rylivertc/RyLiveDeviceListenerRegistry.h"

namespace RYL {

RyLiveDeviceListenerRegistry &RyLiveDeviceListenerRegistry::getInstance()
{
    static RyLiveDeviceListenerRegistry registry;
    return registry;
}

// A later listener replaces the one under the same key; null removes it.
void RyLiveDeviceListenerRegistry::registerListener(int key, RyLiveDeviceListenerHandler *listener)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (listener)
        m_listeners[key] = listener;
    else
        m_listeners.erase(key);
}

void RyLiveDeviceListenerRegistry::unregisterListener(int key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_listeners.erase(key);
}

size_t RyLiveDeviceListenerRegistry::count()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_listeners.size();
}

void RyLiveDeviceListenerRegistry::notifyDeviceChanged(int deviceType, const char *deviceName)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto &entry : m_listeners)
        entry.second->onDeviceChanged(deviceType, deviceName);
}

void RyLiveDeviceListenerRegistry::notifyRecordingVolumeChanged(int volume)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto &entry : m_listeners)
        entry.second->onRecordingVolumeChanged(volume);
}

void RyLiveDeviceListenerRegistry::notifyPlaybackVolumeChanged(int volume)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto &entry : m_listeners)
        entry.second->onPlaybackVolumeChanged(volume);
}

} // namespace RYL
