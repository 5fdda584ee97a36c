/*
 * Reads an integer switch from an ini file, by default the one in the program's directory; atoi()
 * makes text without a leading number 0.
 */
#include "rylivertc/RyTrtcSdkConfig.h"

#include "rycommon/IniFile.h"
#include "rycommon/RyCommonConfig.h"

#include <cstdlib>

namespace RYL {

std::string RyTrtcSdkConfig::defaultPath()
{
    return RyCommonConfig::programDir() + "RySdkConfig.ini";
}

int RyTrtcSdkConfig::useTrtcDeviceChange(const std::string &path)
{
    return std::atoi(IniFile::readValue(path, "Trtc", "UseTrtcDeviceChange", "0").c_str());
}

} // namespace RYL
