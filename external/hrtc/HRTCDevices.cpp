/*
 * Serves the device calls from rtcsim's control functions. The public methods only pick a kind
 * number and hand over to list() or select(); volumes go straight to the control functions.
 * Results are 0 for success and 1 for refusal.
 */
#include "hrtc/HRTCDevices.h"

#include "hrtc/HRTCRoomLink.h"

#include "rtcsim/RtcSimControl.h"

#include <algorithm>

namespace hrtcsim {

HRTCDevices::HRTCDevices(HRTCRoomLink &link)
    : m_link(link)
{
}

int HRTCDevices::list(int kind, huawei::rtc::HRTCDeviceInfo *devices, unsigned *count)
{
    if (!devices || !count)
        return 1;
    const auto all = rtcsim::control::devices(kind);
    // On entry *count is the room in the caller's array, on return the number filled in. With room
    // for 4 and 6 devices, the first 4 are copied and *count stays 4.
    const unsigned room = std::min(*count, huawei::rtc::kHRTCMaxDevices);
    unsigned n = 0;
    for (const auto &device : all) {
        if (n >= room)
            break;
        copyText(devices[n].deviceName, sizeof devices[n].deviceName, device.name);
        copyText(devices[n].deviceId, sizeof devices[n].deviceId, device.id);
        ++n;
    }
    *count = n;
    return 0;
}

int HRTCDevices::select(int kind, const char *call, const char *deviceId)
{
    // A null id is treated as an empty one, since std::string must not be built from null.
    const std::string id = deviceId ? deviceId : "";
    m_link.journal(std::string(call) + " " + id);
    return rtcsim::control::setCurrentDevice(kind, id) ? 0 : 1;
}

int HRTCDevices::listPlaybackDevices(huawei::rtc::HRTCDeviceInfo *devices, unsigned *count)
{
    return list(1, devices, count);
}

int HRTCDevices::listRecordingDevices(huawei::rtc::HRTCDeviceInfo *devices, unsigned *count)
{
    return list(0, devices, count);
}

int HRTCDevices::listVideoDevices(huawei::rtc::HRTCDeviceInfo *devices, unsigned *count)
{
    return list(2, devices, count);
}

int HRTCDevices::selectPlaybackDevice(const char *deviceId)
{
    return select(1, "selectPlaybackDevice", deviceId);
}

int HRTCDevices::selectRecordingDevice(const char *deviceId)
{
    return select(0, "selectRecordingDevice", deviceId);
}

int HRTCDevices::selectVideoDevice(const char *deviceId)
{
    return select(2, "selectVideoDevice", deviceId);
}

int HRTCDevices::setPlaybackVolume(int volume)
{
    // Journalled before the range check, so refused values appear in the journal too.
    m_link.journal("setPlaybackVolume " + std::to_string(volume));
    if (volume < 0 || volume > 100)
        return 1;
    rtcsim::control::setDeviceVolume(1, volume);
    return 0;
}

int HRTCDevices::setRecordingVolume(int volume)
{
    m_link.journal("setRecordingVolume " + std::to_string(volume));
    if (volume < 0 || volume > 100)
        return 1;
    rtcsim::control::setDeviceVolume(0, volume);
    // The recording volume also goes to the endpoint; the playback volume changes only the device.
    m_link.endpoint().setCaptureVolume(volume);
    return 0;
}

int HRTCDevices::getRecordingVolume(int *volume)
{
    if (!volume)
        return 1;
    *volume = rtcsim::control::deviceVolume(0);
    return 0;
}

int HRTCDevices::muteRecording(bool mute)
{
    // Only journalled: neither the device nor the endpoint changes.
    m_link.journal(std::string("muteRecording ") + (mute ? "1" : "0"));
    return 0;
}

} // namespace hrtcsim
