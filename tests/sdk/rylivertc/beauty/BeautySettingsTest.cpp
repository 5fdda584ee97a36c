// Where the beauty manager finds the virtual-camera package, and how it
// tells that the virtual camera is installed.

#include "BeautyPackage.h"

#include "rylivertc/RyBeautyManager.h"
#include "rylivertc/RyBeautySettings.h"

#include <gtest/gtest.h>

// A file that does not exist yields the defaults and no failure.
TEST(BeautySettings, DefaultsAndValuesFromTheIniFile)
{
    testsupport::TempDir dir;
    const RYL::RyBeautySettings defaults = RYL::RyBeautySettings::read(dir.file("missing.ini"));
    EXPECT_EQ(defaults.packageDir, "/opt/RyVam/x86/");
    EXPECT_EQ(defaults.program, "RyBeautyVCam");
    EXPECT_EQ(defaults.lustra, "Lustra");
    EXPECT_EQ(defaults.library, "libVerdil.so");
    EXPECT_EQ(defaults.port, 25899);
    EXPECT_EQ(defaults.videoDeviceRoot, "/sys/class/video4linux");
    EXPECT_EQ(defaults.packageFile(defaults.program), "/opt/RyVam/x86/RyBeautyVCam");

    const std::string ini = dir.write("RyCommon.ini", "[Beauty]\nPackageDir=/srv/vam\nProgram=cam\nLustra=bg\n"
                                                      "Library=libg.so\nPort=4000\nCameraName=Cam One\n"
                                                      "VideoDeviceRoot=/tmp/v\n");
    const RYL::RyBeautySettings s = RYL::RyBeautySettings::read(ini);
    // PackageDir was given without a closing slash, so packageFile has to add one; the default
    // directory above ends in a slash and must not get a second.
    EXPECT_EQ(s.packageFile(s.program), "/srv/vam/cam");
    EXPECT_EQ(s.lustra, "bg");
    EXPECT_EQ(s.library, "libg.so");
    EXPECT_EQ(s.port, 4000);
    EXPECT_EQ(s.cameraName, "Cam One");
    EXPECT_EQ(s.videoDeviceRoot, "/tmp/v");

    // Valid ports run from 1 to 65535. Both neighbours of that range, a negative number, trailing
    // letters and an empty value fall back to the default, so "80x" is not read as 80.
    for (const char *port : {"0", "65536", "-1", "80x", ""}) {
        dir.write("bad.ini", std::string("[Beauty]\nPort=") + port + "\n");
        EXPECT_EQ(RYL::RyBeautySettings::read(dir.file("bad.ini")).port, 25899) << port;
    }
}

TEST(BeautySettings, VirtualCameraIsFoundByItsDeviceName)
{
    beautytest::BeautyPackage package;
    RYL::RyBeautySettings settings = package.settings();
    // The package's settings leave the camera name untouched, so the test sets the one it will
    // look for.
    settings.cameraName = "Beauty Cam";
    RYL::RyBeautyManager manager(settings);
    EXPECT_FALSE(manager.checkVirtualCamera()); // no device list at all

    package.dir().write("video4linux/video0/name", "Integrated Camera\n");
    package.dir().write("video4linux/video1/name", "Beauty Cam 2\n");
    // "Beauty Cam 2" merely begins with the wanted name, so the whole name has to match, though
    // the line break ending the file does not count. The same manager finds video2 afterwards, so
    // the device list is read anew at each check.
    EXPECT_FALSE(manager.checkVirtualCamera());
    package.dir().write("video4linux/video2/name", "Beauty Cam\n");
    EXPECT_TRUE(manager.checkVirtualCamera());
}
