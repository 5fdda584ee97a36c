#pragma once

#include "trtc/TRTCTypeDef.h"

#include "rtcsim/RtcSimTypes.h"

namespace trtcsim {

// One device (empty texts for none), freed by release.
class TRTCDeviceRecord : public trtc::ITRTCDeviceInfo
{
public:
    explicit TRTCDeviceRecord(rtcsim::Device device)
        : m_device(std::move(device))
    {
    }
    const char *getDeviceName() override { return m_device.name.c_str(); }
    const char *getDevicePID() override { return m_device.id.c_str(); }
    void release() override { delete this; }

private:
    rtcsim::Device m_device;
};

} // namespace trtcsim
