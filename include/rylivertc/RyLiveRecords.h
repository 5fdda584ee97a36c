#pragma once

#include "rylivertc/RyLiveRtcExport.h"

#include "wintypes/WinTypes.h"

#include <cstdint>
#include <string>

namespace RYL {

class IRyLiveEngineEventHandler;

// Engine kinds; each back end logs its kind under "type".
enum RY_LIVE_ENGINE_TYPE : int32_t {
    RY_LIVE_ENGINE_TRTC = 1,
    RY_LIVE_ENGINE_AGORA = 2,
    RY_LIVE_ENGINE_HRTC = 3,
    RY_LIVE_ENGINE_XYLINK = 4,
};

// Roles: 1 anchor (may publish), 2 audience.
enum RyLiveRole : int32_t { RY_LIVE_ROLE_ANCHOR = 1, RY_LIVE_ROLE_AUDIENCE = 2 };

// The school-side identity of a room, used by the media-status reports.
struct RYLIVERTC_API RyLiveBizContext
{
    std::string appId;
    std::string roomId;
    std::string reserved; // read by no code of the SDK
    std::string userId;
    std::string parentRoomId;
    std::string token;
};

struct RYLIVERTC_API RyLiveInitContext
{
    std::string appId;
    std::string xyServer;
    std::string hrtcServer;
    int64_t hrtcSignTime = 0;
    RyLiveBizContext biz;
    IRyLiveEngineEventHandler *eventHandler = nullptr;
};

// The second connection that carries screen sharing (one back end reads it).
struct RYLIVERTC_API RyLiveCaptureChannelContext
{
    std::string appId;
    std::string uid;
    std::string channelId;
    std::string token;
};

struct RYLIVERTC_API RyLiveJoinContext
{
    std::string userId;
    std::string roomId; // the "channelId" of the engine's later log records
    std::string token;  // channel token of one back end
    std::string userSig;
    std::string info;          // read by no back end
    std::string sdkAppId;      // application id as decimal text
    std::string serverAddress; // read by no back end
    int64_t expire = 0;        // read by no back end
    std::string publishUrl;    // read by no back end
    int32_t userRoomId = 0;    // read by no back end
    std::string cloudServer;
    std::string enterpriseId; // the number the video-conference back end calls
    std::string roomPassword; // passed with roomId and userId at that back end's sign-in
    int32_t role = RY_LIVE_ROLE_AUDIENCE;
    RyLiveCaptureChannelContext captureChannel;
};

struct RYLIVERTC_API RyLiveLogConfig
{
    int32_t level = 0;
    std::string logDir;
    int32_t reserved = 0;
};

struct RYLIVERTC_API RyLiveVideoEncoderConfig
{
    int32_t frameRate = 0;
    int32_t reserved = 0;
    int32_t bitrate = 0;    // kbit/s
    int32_t minBitrate = 0; // read by one back end only
    int32_t width = 0;
    int32_t height = 0;
};

struct RYLIVERTC_API RyLiveAudioEncoderConfig
{
    int32_t reserved1 = 0;
    int32_t bitrate = 0;
    int32_t reserved3 = 0;
    int32_t volume = 0;
};

struct RYLIVERTC_API RyLiveWaterMark
{
    int32_t streamType = 0;
    std::string imagePath;
    float xOffset = 0.f;
    float yOffset = 0.f;
    float widthRatio = 0.f;
};

// BGRA pixels owned by the vendor SDK.
struct RYLIVERTC_API RyImageBuffer
{
    const char *buffer = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct RYLIVERTC_API RyScreenCaptureSourceInfo
{
    int32_t type = 0;
    HWND sourceId = nullptr;
    std::string sourceName;
    RyImageBuffer thumbnail;
    RyImageBuffer icon;
};

// Each a word whose low byte, when non-zero, means true.
struct RYLIVERTC_API RyScreenCaptureProperty
{
    int32_t captureMouse = 0;
    int32_t highlightTarget = 0;
};

// A video frame handed to a render callback; data is valid only during the
// call.
struct RYLIVERTC_API RyLiveVideoFrame
{
    int pixelFormat = 0;
    int bufferType = 0;
    int streamType = 0;
    char *data = nullptr;
    int textureId = 0;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t timestamp = 0;
};

// Captured microphone audio; data is valid only during the call.
struct RYLIVERTC_API RyLiveAudioFrame
{
    int format = 0;
    int32_t reserved = 0;
    char *data = nullptr;
    uint32_t length = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint64_t timestamp = 0;
};

struct RYLIVERTC_API RyLiveVolumeInfo
{
    std::string userId;
    int32_t volume = 0;
};

// quality: 1 best, 2 middle, 3 worst.
struct RYLIVERTC_API RyLiveNetworkQuality
{
    const char *userId = "";
    int32_t quality = 3;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
};

} // namespace RYL
