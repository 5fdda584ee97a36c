#pragma once

#include "agora/AgoraEventHandler.h"
#include "agora/AgoraTypes.h"

// Marks what the engine library exports; the library is built with hidden
// visibility.
#if defined(__GNUC__) || defined(__clang__)
#define AGORA_API __attribute__((visibility("default")))
#else
#define AGORA_API
#endif

namespace agora {
namespace rtc {

// One engine object: a camera user in one channel and, with a second
// joinChannel while in it, a share user in another whose video is the
// captured window. Results: 0 or more success, negative an error
// (-2 invalid argument, -7 not initialised).
class IRtcEngine
{
public:
    virtual int initialize(const EngineContext &context) = 0;
    // Stops everything; no notice comes once it returns. The object is freed.
    virtual void release(bool sync) = 0;

    virtual int setChannelProfile(int profile) = 0;
    virtual int setClientRole(int role) = 0;
    virtual int joinChannel(const char *token, const char *channelId, const char *info, UserId uid) = 0;
    virtual int leaveChannel() = 0;

    virtual int setVideoEncoderConfiguration(const VideoEncoderConfiguration &config) = 0;
    virtual int setAudioProfile(int profile, int scenario) = 0;
    virtual int setupLocalView(const VideoCanvas &canvas) = 0;
    // A canvas with a null view unbinds the user's window.
    virtual int setupRemoteView(const VideoCanvas &canvas) = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    virtual int enableLocalVideo(bool enabled) = 0;
    virtual int enableLocalAudio(bool enabled) = 0;
    virtual int muteLocalVideoStream(bool mute) = 0;
    virtual int muteLocalAudioStream(bool mute) = 0;
    virtual int muteRemoteAudioStream(UserId uid, bool mute) = 0;
    virtual int muteRemoteVideoStream(UserId uid, bool mute) = 0;
    virtual int muteAllRemoteAudioStreams(bool mute) = 0;
    virtual int muteAllRemoteVideoStreams(bool mute) = 0;
    virtual int setDualStreamMode(bool enabled) = 0;
    // streamType: 0 full, 1 small.
    virtual int setRemoteVideoStreamType(UserId uid, int streamType) = 0;
    // intervalMs <= 0 stops the notices.
    virtual int setVolumeIndication(int intervalMs, int smooth, bool reportVad) = 0;
    virtual int setLogFile(const char *path) = 0;
    virtual int setLogOption(int value) = 0;
    // 1 mirrored, 2 not.
    virtual int setLocalMirrorMode(int mode) = 0;
    virtual int setLoopbackRecording(bool enabled, const char *deviceName) = 0;
    virtual int startWindowCapture(HWND window, const Region *region, const CaptureSettings *settings) = 0;
    virtual int stopCapture() = 0;
    virtual int setWatermark(const WatermarkImage *image) = 0;

protected:
    virtual ~IRtcEngine() = default;
};

} // namespace rtc
} // namespace agora

// A new engine object, freed by its release.
extern "C" AGORA_API agora::rtc::IRtcEngine *createAgoraRtcEngine();
