/*
 * Declares a cloud that answers the ITRTCCloud interface from a simulated endpoint it holds by
 * value. The application's requests come in through the public overrides, while events and video
 * frames are taken by the private onEvent and onVideo, and dispatch handles one event for one
 * callback. The callback list, the renderers and the video mutes are the state that outlasts a
 * single call. Sub clouds are further instances of this same class, owned by the cloud that holds
 * them in m_subClouds.
 */
#pragma once

#include "trtc/ITRTCCloud.h"

#include "trtc/TRTCCameraTest.h"
#include "trtc/TRTCDeviceTest.h"

#include "rtcsim/RtcSimEndpoint.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace trtcsim {

// One cloud over one endpoint of the simulated world. Every call is written
// into the world's journal as "<cloud> <call> key=value ...".
//
// Its members are defined in TRTCCloudImpl.cpp (sub-clouds, callbacks,
// room, roles, media, screen sharing) and in TRTCCloudDevices.cpp (device
// lists, current devices and volumes, and the three device tests).
class TRTCCloudImpl : public trtc::ITRTCCloud
{
public:
    // A sub cloud hears no hot-plug: that goes to the shared cloud only.
    explicit TRTCCloudImpl(const std::string &name, bool sub = false);
    // Members are destroyed in reverse order of declaration: the sub clouds go first, then the
    // device tests, and m_endpoint last. The microphone and speaker tests join their threads in
    // their destructors, so the endpoint still exists while a last tick finishes. Keep m_endpoint
    // declared ahead of them.
    ~TRTCCloudImpl() override;

    trtc::ITRTCCloud *createSubCloud() override;
    void destroySubCloud(trtc::ITRTCCloud *cloud) override;

    void addCallback(trtc::ITRTCCloudCallback *callback) override;
    void removeCallback(trtc::ITRTCCloudCallback *callback) override;
    void enterRoom(const trtc::TRTCParams &params, trtc::TRTCAppScene scene) override;
    void exitRoom() override;
    void switchRole(trtc::TRTCRoleType role) override;

    void startLocalPreview(HWND rendView) override;
    void stopLocalPreview() override;
    void muteLocalVideo(bool mute) override;
    void startLocalAudio() override;
    void stopLocalAudio() override;
    void muteLocalAudio(bool mute) override;
    void setVideoEncoderParam(const trtc::TRTCVideoEncParam &params) override;
    int enableEncSmallVideoStream(bool enable, const trtc::TRTCVideoEncParam &smallVideoParam) override;
    void setVideoEncoderMirror(bool mirror) override;
    void setLocalViewMirror(bool mirror) override;
    void setAudioCaptureVolume(int volume) override;
    int getAudioCaptureVolume() override;
    void enableAudioVolumeEvaluation(uint32_t interval) override;

    void startRemoteView(const char *userId, HWND rendView) override;
    void stopRemoteView(const char *userId) override;
    void stopAllRemoteView() override;
    void startRemoteSubStreamView(const char *userId, HWND rendView) override;
    void stopRemoteSubStreamView(const char *userId) override;
    int setRemoteVideoStreamType(const char *userId, trtc::TRTCVideoStreamType type) override;
    void muteRemoteAudio(const char *userId, bool mute) override;
    void muteRemoteVideoStream(const char *userId, bool mute) override;
    void muteAllRemoteAudio(bool mute) override;
    void muteAllRemoteVideoStreams(bool mute) override;

    int setLocalVideoRenderCallback(trtc::TRTCVideoPixelFormat pixelFormat, trtc::TRTCVideoBufferType bufferType,
                                    trtc::ITRTCVideoRenderCallback *callback) override;
    int setRemoteVideoRenderCallback(const char *userId, trtc::TRTCVideoPixelFormat pixelFormat,
                                     trtc::TRTCVideoBufferType bufferType,
                                     trtc::ITRTCVideoRenderCallback *callback) override;
    int setAudioFrameCallback(trtc::ITRTCAudioFrameCallback *callback) override;

    // TRTCScreenSourceList implements this result. The names inside the infos it hands out point
    // into the list, so read or copy them before calling release().
    trtc::ITRTCScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize) override;
    void selectScreenCaptureTarget(const trtc::TRTCScreenCaptureSourceInfo &source, const RECT &captureRect,
                                   const trtc::TRTCScreenCaptureProperty &property) override;
    void startScreenCapture(HWND rendView, trtc::TRTCVideoStreamType type, trtc::TRTCVideoEncParam *params) override;
    void pauseScreenCapture() override;
    void resumeScreenCapture() override;
    void stopScreenCapture() override;
    void setSubStreamEncoderParam(const trtc::TRTCVideoEncParam &params) override;
    void setSubStreamMixVolume(uint32_t volume) override;
    void startSystemAudioLoopback(const char *path) override;
    void stopSystemAudioLoopback() override;
    void setSystemAudioLoopbackVolume(uint32_t volume) override;
    void setWaterMark(trtc::TRTCVideoStreamType streamType, const char *srcData, trtc::TRTCWaterMarkSrcType srcType,
                      uint32_t nWidth, uint32_t nHeight, float xOffset, float yOffset, float fWidthRatio) override;

    // TRTCDeviceList implements this kind of result: a heap object holding its own copy of the
    // devices. It does not change when devices come or go, and its text pointers end with
    // release().
    trtc::ITRTCDeviceCollection *getCameraDevicesList() override;
    void setCurrentCameraDevice(const char *deviceId) override;
    // TRTCDeviceRecord implements this kind of result and shows the absence of a device as empty
    // texts, so test the id for emptiness as well as the pointer.
    trtc::ITRTCDeviceInfo *getCurrentCameraDevice() override;
    trtc::ITRTCDeviceCollection *getMicDevicesList() override;
    void setCurrentMicDevice(const char *micId) override;
    trtc::ITRTCDeviceInfo *getCurrentMicDevice() override;
    void setCurrentMicDeviceVolume(uint32_t volume) override;
    uint32_t getCurrentMicDeviceVolume() override;
    trtc::ITRTCDeviceCollection *getSpeakerDevicesList() override;
    void setCurrentSpeakerDevice(const char *speakerId) override;
    trtc::ITRTCDeviceInfo *getCurrentSpeakerDevice() override;
    void setCurrentSpeakerVolume(uint32_t volume) override;
    uint32_t getCurrentSpeakerVolume() override;
    void startCameraDeviceTest(HWND rendView) override;
    void stopCameraDeviceTest() override;
    // TRTCDeviceTest raises intervals below 10 ms to 10 ms, so an interval of 0 passed on to it
    // cannot make a busy loop.
    void startMicDeviceTest(uint32_t interval) override;
    void stopMicDeviceTest() override;
    void startSpeakerDeviceTest(const char *testAudioFilePath) override;
    void stopSpeakerDeviceTest() override;

    void setLogLevel(int level) override;
    void setLogDirPath(const char *path) override;
    void callExperimentalAPI(const char *jsonStr) override;

    // Width and height of a resolution id; false for an unknown id.
    static bool resolutionSize(int id, uint32_t *width, uint32_t *height);

private:
    void onEvent(const rtcsim::Event &event);
    // The frame arrives by non-const reference, so a change made to it here is seen by the code
    // that passed it in.
    void onVideo(const std::string &user, rtcsim::VideoFrame &frame);
    void dispatch(const rtcsim::Event &event, trtc::ITRTCCloudCallback *callback);
    void journal(const std::string &text);
    // Building a std::string from a null pointer is undefined, so null becomes the empty string.
    // After that, null and "" can no longer be told apart.
    static std::string text(const char *value) { return value ? value : ""; }

    trtc::ITRTCDeviceCollection *deviceList(int kind, const char *call);
    trtc::ITRTCDeviceInfo *currentDevice(int kind);
    void setCurrentDevice(int kind, const char *id, const char *call);

    rtcsim::Endpoint m_endpoint;
    const bool m_sub;
    TRTCDeviceTest m_micTest;
    TRTCDeviceTest m_speakerTest;
    TRTCCameraTest m_cameraTest;
    // Not recursive: code that holds it must not call anything that locks it again, such as an
    // application callback that re-enters the cloud.
    std::mutex m_lock;
    // Raw pointers, so dropping the vector deletes no callback. A registered object has to stay
    // alive for as long as it is listed.
    std::vector<trtc::ITRTCCloudCallback *> m_callbacks;
    // The map keeps one renderer per key, so a user has at most one at a time.
    std::map<std::string, trtc::ITRTCVideoRenderCallback *> m_renders; // "" = local preview
    std::set<std::string> m_videoMuted;
    // Kept apart from m_videoMuted, so muting everyone and lifting that again need not disturb the
    // choices made for single users.
    bool m_allVideoMuted = false;
    trtc::ITRTCAudioFrameCallback *m_audio = nullptr;
    trtc::TRTCVideoEncParam m_shareParams;
    // Erasing an entry deletes that sub cloud. Each one lives on the heap, so raw pointers to the
    // others stay valid when the vector grows or shrinks.
    std::vector<std::unique_ptr<TRTCCloudImpl>> m_subClouds;
    // Separate from the vector's size, which falls again on removal: after two additions and one
    // removal the size is back at 1, a value already seen.
    int m_subSerial = 0;
};

} // namespace trtcsim
