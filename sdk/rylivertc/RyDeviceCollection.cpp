/*
 * Keeps a device list and its count under one lock and hands out copies, so no reader holds a
 * reference into a map that is being replaced.
 */
#include "rylivertc/RyDeviceCollection.h"

namespace RYL {

int RyDeviceCollection::getCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
}

RyDeviceInfo RyDeviceCollection::getDeviceInfo(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(index);
    // An unknown index gives a default-constructed record.
    return it != m_devices.end() ? it->second : RyDeviceInfo();
}

void RyDeviceCollection::release()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices.clear();
    m_count = 0;
}

void RyDeviceCollection::replace(std::map<int, RyDeviceInfo> devices)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Counted before the move empties the source.
    m_count = static_cast<int>(devices.size());
    m_devices = std::move(devices);
}

} // namespace RYL
