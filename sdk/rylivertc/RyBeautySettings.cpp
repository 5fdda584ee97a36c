/*
 * Reads the package settings from one ini section over the defaults in the struct, and builds file
 * paths from them.
 */
#include "rylivertc/RyBeautySettings.h"

#include "rycommon/IniFile.h"
#include "rycommon/RyCommonConfig.h"

#include <cstdlib>

namespace RYL {

namespace {
constexpr const char *kSection = "Beauty";
} // namespace

RyBeautySettings RyBeautySettings::read(const std::string &iniPath)
{
    RyBeautySettings s;
    auto text = [&iniPath](const char *key, std::string &value) {
        // The present value is passed as the fallback, so a missing key leaves the default in
        // place.
        value = IniFile::readValue(iniPath, kSection, key, value);
    };
    text("PackageDir", s.packageDir);
    text("Program", s.program);
    text("Lustra", s.lustra);
    text("Library", s.library);
    text("CameraName", s.cameraName);
    text("VideoDeviceRoot", s.videoDeviceRoot);
    const std::string port = IniFile::readValue(iniPath, kSection, "Port", std::string());
    char *end = nullptr;
    const long number = std::strtol(port.c_str(), &end, 10);
    // The whole text must be a number in range: "8080" is taken, while "8080x" stops at the "x"
    // and "65536" is too large, so both keep the default.
    if (!port.empty() && end != nullptr && *end == '\0' && number > 0 && number <= 65535)
        s.port = static_cast<unsigned short>(number);
    return s;
}

RyBeautySettings RyBeautySettings::fromConfig()
{
    return read(RyCommonConfig::iniPath());
}

std::string RyBeautySettings::packageFile(const std::string &name) const
{
    // An empty folder gives the bare name rather than a path from the root.
    if (packageDir.empty() || packageDir.back() == '/')
        return packageDir + name;
    return packageDir + "/" + name;
}

} // namespace RYL
