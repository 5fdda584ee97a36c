/*
 * Declares one object that acts as both the audio and the video device manager of a room link. The
 * public calls funnel into list() and select(), which take the device kind as a number.
 */
#pragma once

#include "hrtc/IHRTCEngine.h"

#include <atomic>
#include <string>

namespace hrtcsim {

class HRTCRoomLink;

// The device managers over the simulated world's devices (kinds 0
// microphones, 1 speakers, 2 cameras); every call is journalled.
class HRTCDevices : public huawei::rtc::IHRTCAudioDeviceManager, public huawei::rtc::IHRTCVideoDeviceManager
{
public:
    explicit HRTCDevices(HRTCRoomLink &link);

    int listPlaybackDevices(huawei::rtc::HRTCDeviceInfo *devices, unsigned *count) override;
    int listRecordingDevices(huawei::rtc::HRTCDeviceInfo *devices, unsigned *count) override;
    int selectPlaybackDevice(const char *deviceId) override;
    int selectRecordingDevice(const char *deviceId) override;
    int setPlaybackVolume(int volume) override;
    int setRecordingVolume(int volume) override;
    int getRecordingVolume(int *volume) override;
    int muteRecording(bool mute) override;
    int listVideoDevices(huawei::rtc::HRTCDeviceInfo *devices, unsigned *count) override;
    int selectVideoDevice(const char *deviceId) override;

private:
    // Needs both pointers; count is read as the array's capacity and overwritten with the number
    // of entries written.
    int list(int kind, huawei::rtc::HRTCDeviceInfo *devices, unsigned *count);
    int select(int kind, const char *call, const char *deviceId);

    // Borrowed, not owned: the link must outlive this object.
    HRTCRoomLink &m_link;
};

} // namespace hrtcsim
