/*
 * Cameras, microphones and speakers follow one pattern: enumerate, choose by device id string,
 * read back the current device, then start and stop a test. Microphones and speakers also have a
 * volume setter and getter. Test levels and errors are declared on the registered handler rather
 * than returned here.
 */
#pragma once

#include "rylivertc/IRyDeviceCollection.h"
#include "rylivertc/IRyLiveDeviceEventHandler.h"

#include "wintypes/WinTypes.h"

namespace RYL {

// Lists, chooses and tests the camera, microphone and speaker of the process.
class RYLIVERTC_API IRyLiveDeviceManager
{
public:
    virtual ~IRyLiveDeviceManager() = default;
    virtual void registerDeviceEventHandler(IRyLiveDeviceEventHandler *handler) = 0;
    // The enumerate calls refill one shared collection, so listing microphones after cameras
    // replaces the camera records; copy what you need first.
    virtual IRyDeviceCollection *enumerateVideoDevices() = 0;
    virtual void setVideoDevice(const char *deviceId) = 0;
    virtual RyDeviceInfo getCurrentVideoDevice() = 0;
    virtual IRyDeviceCollection *enumerateRecordingDevices() = 0;
    virtual void setRecordingDevice(const char *deviceId) = 0;
    virtual RyDeviceInfo getCurrentRecordingDevice() = 0;
    virtual void setRecordingDeviceVolume(int volume) = 0;
    virtual unsigned getRecordingDeviceVolume() = 0;
    virtual IRyDeviceCollection *enumeratePlaybackDevices() = 0;
    virtual RyDeviceInfo getCurrentPlaybackDevice() = 0;
    virtual void setPlaybackDevice(const char *deviceId) = 0;
    virtual unsigned getPlaybackDeviceVolume() = 0;
    virtual void setPlaybackDeviceVolume(int volume) = 0;
    virtual void startVideoDeviceTest(HWND window) = 0;
    virtual void stopVideoDeviceTest() = 0;
    virtual void startRecordingDeviceTest(int intervalMs) = 0;
    virtual void stopRecordingDeviceTest() = 0;
    virtual void startPlaybackDeviceTest(const char *audioFilePath) = 0;
    virtual void stopPlaybackDeviceTest() = 0;
};

} // namespace RYL
