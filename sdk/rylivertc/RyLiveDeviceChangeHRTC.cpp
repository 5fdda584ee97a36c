/*
 * Carries device and volume choices over to the HRTC SDK. Binding stores the vendor's two device
 * managers and registers this object, after which the registry's notifications arrive here and
 * become vendor calls. For a device choice, the vendor's devices of that kind are listed and the
 * first one with a matching name is selected by its id. The manager pointers are atomics loaded
 * anew for each operation, so one made while unbound reaches no vendor object; the mutex guards
 * only the channel id used in the log records.
 */
#include "rylivertc/RyLiveDeviceChangeHRTC.h"

#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyLiveDeviceListenerRegistry.h"

#include "rylivertc/IRyLiveDeviceManager.h"
#include "rylivertc/RyLiveRtc.h"

#include <algorithm>
#include <cstring>

namespace RYL {

namespace {

// The kinds of the device manager (1 microphone, 2 speaker, 3 camera) as
// the follower's list kinds (0 speakers, 1 microphones, 2 cameras).
int listKind(int deviceType)
{
    // The two numberings cross over: type 1 stays 1, type 2 becomes 0, and any other value counts
    // as a camera.
    return deviceType == 1 ? 1 : deviceType == 2 ? 0 : 2;
}

} // namespace

void RyLiveDeviceChangeHRTC::bindDeviceManagers(huawei::rtc::IHRTCAudioDeviceManager *audio,
                                                huawei::rtc::IHRTCVideoDeviceManager *video)
{
    m_audio = audio;
    m_video = video;
    // Registered after both managers are stored, since a notification may come in on another
    // thread at once and needs them.
    RyLiveDeviceListenerRegistry::getInstance().registerListener(kRegistryKey, this);
    setChannelId("");
}

void RyLiveDeviceChangeHRTC::unbind()
{
    // Taken out of the registry first: it notifies under its own lock, so no notification is still
    // running here when the managers are cleared.
    RyLiveDeviceListenerRegistry::getInstance().unregisterListener(kRegistryKey);
    m_audio = nullptr;
    m_video = nullptr;
    setChannelId("");
}

void RyLiveDeviceChangeHRTC::setChannelId(const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_channelId = channelId;
}

RyLogParams RyLiveDeviceChangeHRTC::record(const char *event) const
{
    // Takes m_lock itself, so a caller must not hold it already.
    std::lock_guard<std::mutex> lock(m_lock);
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "HWRTC").add("EV", event).add("channelId", m_channelId);
    return r;
}

// A type outside 1 to 3 is ignored, and the result is 0 either way.
int RyLiveDeviceChangeHRTC::onDeviceChanged(int deviceType, const char *deviceName)
{
    if (deviceType == 1)
        setMicDevice(deviceName);
    else if (deviceType == 2)
        setSpeakerDevice(deviceName);
    else if (deviceType == 3)
        setCameraDevice(deviceName);
    return 0;
}

void RyLiveDeviceChangeHRTC::setCameraDevice(const char *name)
{
    setDevice(3, name);
}

void RyLiveDeviceChangeHRTC::setMicDevice(const char *name)
{
    setDevice(1, name);
}

void RyLiveDeviceChangeHRTC::setSpeakerDevice(const char *name)
{
    setDevice(2, name);
}

// Needs room for kHRTCMaxDevices entries in devices, the capacity told to the vendor. Without a
// manager, result stays -1 and the list counts as empty, as it does when the vendor's call fails.
unsigned RyLiveDeviceChangeHRTC::list(int kind, huawei::rtc::HRTCDeviceInfo *devices)
{
    unsigned count = huawei::rtc::kHRTCMaxDevices;
    int result = -1;
    if (kind == 2) {
        if (auto *video = m_video.load())
            result = video->listVideoDevices(devices, &count);
    } else if (auto *audio = m_audio.load()) {
        result = kind == 0 ? audio->listPlaybackDevices(devices, &count) : audio->listRecordingDevices(devices, &count);
    }
    if (result != 0)
        return 0;
    // The count and the texts come from the vendor: the bound keeps the loops inside the array,
    // and the forced terminators let callers read the names as C strings.
    count = std::min(count, huawei::rtc::kHRTCMaxDevices);
    for (unsigned i = 0; i < count; ++i) {
        devices[i].deviceName[huawei::rtc::kHRTCDeviceTextSize - 1] = '\0';
        devices[i].deviceId[huawei::rtc::kHRTCDeviceTextSize - 1] = '\0';
    }
    return count;
}

int RyLiveDeviceChangeHRTC::select(int kind, const char *deviceId)
{
    if (kind == 2) {
        auto *video = m_video.load();
        return video ? video->selectVideoDevice(deviceId) : -1;
    }
    auto *audio = m_audio.load();
    if (!audio)
        return -1;
    return kind == 0 ? audio->selectPlaybackDevice(deviceId) : audio->selectRecordingDevice(deviceId);
}

void RyLiveDeviceChangeHRTC::setDevice(int deviceType, const char *name)
{
    const int kind = listKind(deviceType);
    std::string current;
    // Without a name, the device manager's current device of this kind supplies the one to match.
    if (!name) {
        if (auto *manager = getDeviceManager()) {
            const RyDeviceInfo info = deviceType == 3   ? manager->getCurrentVideoDevice()
                                      : deviceType == 1 ? manager->getCurrentRecordingDevice()
                                                        : manager->getCurrentPlaybackDevice();
            current = info.deviceName;
        }
    }
    const std::string given = name ? name : "";
    huawei::rtc::HRTCDeviceInfo devices[huawei::rtc::kHRTCMaxDevices];
    const unsigned count = list(kind, devices);
    if (deviceType == 3) {
        RyLogParams r = record("setDevice");
        r.add("dvTy", "camera").add("dvID", current).add("count", count);
        W(r);
    }
    const huawei::rtc::HRTCDeviceInfo *match = nullptr;
    for (unsigned i = 0; i < count && !match; ++i) {
        const char *vendorName = devices[i].deviceName;
        // The vendor's name has to be part of the wanted one, not the reverse: a vendor's "USB
        // Audio" matches a chosen "Microphone (USB Audio)". The first match in list order wins.
        if ((name && given.find(vendorName) != std::string::npos) || current.find(vendorName) != std::string::npos)
            match = &devices[i];
    }
    if (!match)
        return;
    if (deviceType == 3) {
        const int r = select(kind, match->deviceId);
        RyLogParams rec = record("setDevice");
        rec.add("dvTy", "camera").add("dvID", match->deviceName).add("ret", r);
        W(rec);
        return;
    }
    RyLogParams rec = record("setDevice");
    rec.add("dvTy", deviceType == 1 ? "mic" : "spker").add("dvID", match->deviceName);
    W(rec);
    select(kind, match->deviceId);
}

void RyLiveDeviceChangeHRTC::setAudioCaptureVolume(int volume)
{
    RyLogParams r = record("setAudioCaptureVolume");
    r.add("volume", volume);
    W(r);
    // A volume of 150 is set as 100. Zero or less mutes and leaves the vendor's recording volume
    // as it was; 1 or more lifts the mute before setting the level.
    const int v = std::clamp(volume, 0, 100);
    auto *audio = m_audio.load();
    if (!audio)
        return;
    if (v >= 1) {
        audio->muteRecording(false);
        audio->setRecordingVolume(v);
    } else {
        audio->muteRecording(true);
    }
}

int RyLiveDeviceChangeHRTC::getAudioCaptureVolume()
{
    // Stays 0 when no audio manager is bound.
    int v = 0;
    if (auto *audio = m_audio.load())
        audio->getRecordingVolume(&v);
    RyLogParams r = record("setAudioCaptureVolume");
    r.add("volume", v);
    W(r);
    return v;
}

void RyLiveDeviceChangeHRTC::SetPlaybackDeviceVolume(int volume)
{
    RyLogParams r = record("SetPlaybackDeviceVolume");
    r.add("volume", volume);
    W(r);
    if (auto *audio = m_audio.load())
        audio->setPlaybackVolume(volume);
}

int RyLiveDeviceChangeHRTC::countNamedDevices(int kind)
{
    huawei::rtc::HRTCDeviceInfo devices[huawei::rtc::kHRTCMaxDevices];
    const unsigned count = list(kind, devices);
    int named = 0;
    // The test is case-sensitive and looks anywhere in the name: of "default" and "USB Mic", only
    // the second counts.
    for (unsigned i = 0; i < count; ++i)
        if (!std::strstr(devices[i].deviceName, "default"))
            ++named;
    return named;
}

int RyLiveDeviceChangeHRTC::selectFirstDevice(int kind)
{
    huawei::rtc::HRTCDeviceInfo devices[huawei::rtc::kHRTCMaxDevices];
    // A failed listing also gives 0, so -1 covers both that and having no device.
    if (list(kind, devices) == 0)
        return -1;
    return select(kind, devices[0].deviceId);
}

} // namespace RYL
