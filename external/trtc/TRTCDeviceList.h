/*
 * Serves a private copy of a device list through indexed getters, whose text pointers stay valid
 * until release() deletes the object, which must therefore come from new.
 */
#pragma once

#include "trtc/TRTCTypeDef.h"

#include "rtcsim/RtcSimTypes.h"

#include <vector>

namespace trtcsim {

// A snapshot of the devices of one kind, freed by release.
class TRTCDeviceList : public trtc::ITRTCDeviceCollection
{
public:
    explicit TRTCDeviceList(std::vector<rtcsim::Device> devices)
        : m_devices(std::move(devices))
    {
    }
    uint32_t getCount() override { return static_cast<uint32_t>(m_devices.size()); }
    const char *getDeviceName(uint32_t index) override
    {
        // An index past the end gives "" and not null: with two devices, index 2 is already out of
        // range.
        return index < m_devices.size() ? m_devices[index].name.c_str() : "";
    }
    const char *getDevicePID(uint32_t index) override
    {
        return index < m_devices.size() ? m_devices[index].id.c_str() : "";
    }
    void release() override { delete this; }

private:
    std::vector<rtcsim::Device> m_devices;
};

} // namespace trtcsim
