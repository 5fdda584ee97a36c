#pragma once

#include "rylivertc/RyLiveDeviceListenerHandler.h"

#include "hrtc/IHRTCEngine.h"
#include "rycommon/RyLogParams.h"

#include <atomic>
#include <mutex>
#include <string>

namespace RYL {

// Keeps the HRTC SDK on the devices and volumes chosen through the SDK's
// device manager: registered under key 3 while bound, it selects the HRTC
// device whose name the chosen device's name contains.
class RyLiveDeviceChangeHRTC : public RyLiveDeviceListenerHandler
{
public:
    static constexpr int kRegistryKey = 3;

    void bindDeviceManagers(huawei::rtc::IHRTCAudioDeviceManager *audio, huawei::rtc::IHRTCVideoDeviceManager *video);
    // Leaves the registry and forgets the managers and the channel.
    void unbind();
    void setChannelId(const std::string &channelId);

    int onDeviceChanged(int deviceType, const char *deviceName) override;
    void onRecordingVolumeChanged(int volume) override { setAudioCaptureVolume(volume); }
    void onPlaybackVolumeChanged(int volume) override { SetPlaybackDeviceVolume(volume); }

    // null: follow the device manager's current device of the kind.
    void setCameraDevice(const char *name);
    void setMicDevice(const char *name);
    void setSpeakerDevice(const char *name);
    void setAudioCaptureVolume(int volume);
    int getAudioCaptureVolume();
    void SetPlaybackDeviceVolume(int volume);
    // kind 0 speakers, 1 microphones, 2 cameras.
    int countNamedDevices(int kind);
    int selectFirstDevice(int kind);

private:
    RyLogParams record(const char *event) const;
    void setDevice(int kind, const char *name);
    // Lists a kind (0 speakers, 1 microphones, 2 cameras); the count filled.
    unsigned list(int kind, huawei::rtc::HRTCDeviceInfo *devices);
    int select(int kind, const char *deviceId);

    std::atomic<huawei::rtc::IHRTCAudioDeviceManager *> m_audio{nullptr};
    std::atomic<huawei::rtc::IHRTCVideoDeviceManager *> m_video{nullptr};
    mutable std::mutex m_lock;
    std::string m_channelId;
};

} // namespace RYL
