#pragma once

#include "rylivertc/IRyDeviceCollection.h"

#include <map>
#include <mutex>

namespace RYL {

// The device manager's one collection. An enumeration replaces the whole
// content under the collection's lock, so a reader on another thread sees
// the old list or the new one, never a mix.
class RyDeviceCollection : public IRyDeviceCollection
{
public:
    int getCount() override;
    RyDeviceInfo getDeviceInfo(int index) override;
    void release() override;

    void replace(std::map<int, RyDeviceInfo> devices);

private:
    std::mutex m_lock;
    int m_count = 0;
    std::map<int, RyDeviceInfo> m_devices;
};

} // namespace RYL
