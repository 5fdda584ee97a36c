#pragma once

#include <string>

namespace RYL {

// Where the virtual-camera package lives and how its programs are reached,
// from section [Beauty] of "RyCommon.ini" (defaults in brackets):
//   PackageDir      folder of the package's programs and library
//                   [/opt/RyVam/x86/]; only its owner may write to it
//   Program         the companion program [RyBeautyVCam]
//   Lustra          the package's other program, only ever ended [Lustra]
//   Library         the green-screen library [libVerdil.so]
//   Port            the companion's port on 127.0.0.1 [25899]
//   CameraName      the virtual camera's device name [RyBeautyVCam]
//   VideoDeviceRoot where video devices are listed [/sys/class/video4linux]
struct RyBeautySettings
{
    std::string packageDir = "/opt/RyVam/x86/";
    std::string program = "RyBeautyVCam";
    std::string lustra = "Lustra";
    std::string library = "libVerdil.so";
    unsigned short port = 25899;
    std::string cameraName = "RyBeautyVCam";
    std::string videoDeviceRoot = "/sys/class/video4linux";

    // The settings of an ini file; a missing key (or a port outside
    // 1..65535) keeps its default.
    static RyBeautySettings read(const std::string &iniPath);
    // The settings of "RyCommon.ini" beside the program.
    static RyBeautySettings fromConfig();

    // Package folder and file name joined by one "/".
    std::string packageFile(const std::string &name) const;
};

} // namespace RYL
