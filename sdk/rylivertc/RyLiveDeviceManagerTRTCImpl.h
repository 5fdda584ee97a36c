#pragma once

#include "rylivertc/RyDeviceCollection.h"

#include "rylivertc/IRyLiveDeviceManager.h"

#include "trtc/ITRTCCloud.h"

#include <mutex>
#include <string>

namespace RYL {

// The process's device manager over the device functions of the shared TRTC
// cloud, whatever back end the room uses: choices and volumes are passed on
// to the other back ends through the device listener registry, and with
// [Trtc] UseTrtcDeviceChange set a plugged or unplugged microphone or
// speaker is followed.
class RyLiveDeviceManagerTRTCImpl : public IRyLiveDeviceManager, public trtc::ITRTCCloudCallback
{
public:
    // Reads "RySdkConfig.ini" beside the program.
    RyLiveDeviceManagerTRTCImpl();
    explicit RyLiveDeviceManagerTRTCImpl(const std::string &sdkConfigPath);
    ~RyLiveDeviceManagerTRTCImpl() override;

    void registerDeviceEventHandler(IRyLiveDeviceEventHandler *handler) override;
    IRyDeviceCollection *enumerateVideoDevices() override;
    void setVideoDevice(const char *deviceId) override;
    RyDeviceInfo getCurrentVideoDevice() override;
    IRyDeviceCollection *enumerateRecordingDevices() override;
    void setRecordingDevice(const char *deviceId) override;
    RyDeviceInfo getCurrentRecordingDevice() override;
    void setRecordingDeviceVolume(int volume) override;
    unsigned getRecordingDeviceVolume() override;
    IRyDeviceCollection *enumeratePlaybackDevices() override;
    RyDeviceInfo getCurrentPlaybackDevice() override;
    void setPlaybackDevice(const char *deviceId) override;
    unsigned getPlaybackDeviceVolume() override;
    void setPlaybackDeviceVolume(int volume) override;
    void startVideoDeviceTest(HWND window) override;
    void stopVideoDeviceTest() override;
    void startRecordingDeviceTest(int intervalMs) override;
    void stopRecordingDeviceTest() override;
    void startPlaybackDeviceTest(const char *audioFilePath) override;
    void stopPlaybackDeviceTest() override;

    // TRTC events.
    void onError(int errCode, const char *errMsg, void *extraInfo) override;
    void onCameraDidReady() override;
    void onMicDidReady() override;
    void onTestMicVolume(uint32_t volume) override;
    void onTestSpeakerVolume(uint32_t volume) override;
    void onDeviceChange(const char *deviceId, int type, int state) override;

    bool useTrtcDeviceChange() const { return m_useTrtcDeviceChange; }

private:
    IRyDeviceCollection *enumerate(int type, const char *event);
    RyDeviceInfo current(int type);
    void setDevice(int type, const char *deviceId, const char *event);
    void followAdded(int type, const std::string &deviceId);
    void followRemoved(int type, const std::string &deviceId);
    std::string currentId(int type);
    IRyLiveDeviceEventHandler *handler();

    std::mutex m_lock; // the handler and the current ids
    IRyLiveDeviceEventHandler *m_handler = nullptr;
    RyDeviceCollection m_collection;
    bool m_useTrtcDeviceChange = false;
    std::string m_currentMicId;
    std::string m_currentSpeakerId;
    trtc::ITRTCCloud *m_cloud = nullptr;
};

} // namespace RYL
