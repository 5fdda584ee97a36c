#pragma once

// The User-Agent that the SDK's HTTP client sends with every transfer on
// this system: the device's facts. For programs that link the SDK's common
// library.

#include "rycommon/UtilsOs.h"

#include <string>

namespace testsupport {

inline std::string deviceUserAgent()
{
    return "[osType=Linux][osVersion=" + RYL::UtilsOs::getSystemVersion() + "][deviceId=" + RYL::UtilsOs::getMachineId()
           + "][deviceInfo=CPU:" + RYL::UtilsOs::getCPUName() + ",Memory:" + RYL::UtilsOs::getMemoryInfo() + "]";
}

} // namespace testsupport
