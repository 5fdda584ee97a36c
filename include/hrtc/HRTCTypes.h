#pragma once

#include <cstdint>

// Records of the HRTC SDK as this product uses them.
namespace huawei {
namespace rtc {

// Roles: 0 joiner (sends and receives), 2 player (receives only).
enum HRTCRole : int { HRTC_ROLE_JOINER = 0, HRTC_ROLE_PLAYER = 2 };

constexpr unsigned kHRTCMaxDevices = 30;
constexpr unsigned kHRTCDeviceTextSize = 257;
constexpr unsigned kHRTCMaxUserIdSize = 64;

struct HRTCLogInfo
{
    int level = 3;
    const char *path = "";
};

struct HRTCJoinParam
{
    int role = HRTC_ROLE_PLAYER;
    const char *userId = "";
    const char *userName = "";
    const char *signature = "";
    int64_t ctime = 0;
    int scenario = 0;
    int reserved = 0;
};

struct HRTCDeviceInfo
{
    char deviceName[kHRTCDeviceTextSize];
    char deviceId[kHRTCDeviceTextSize];
};

// One I420 frame of width * height * 3 / 2 bytes, valid during the call.
struct HRTCVideoFrame
{
    int format = 0;
    int width = 0;
    int height = 0;
    uint8_t *data = nullptr;
    int length = 0;
};

// type 0: 16-bit PCM.
struct HRTCAudioFrame
{
    int type = 0;
    int sampleRate = 0;
    int channels = 0;
    void *data = nullptr;
    int length = 0;
};

struct HRTCVolumeInfo
{
    char userId[68];
    int32_t volume;
};
static_assert(sizeof(HRTCVolumeInfo) == 72, "volume record layout");

// quality: 0 unknown, 1 best .. higher is worse.
struct HRTCQualityInfo
{
    char userId[68];
    int32_t quality;
};

struct HRTCVideoEncoderConfig
{
    int level = 0; // 0 to 3
    int width = 0;
    int height = 0;
    int frameRate = 0;
    int reserved1 = 0;
    int bitrate = 0;
    int reserved2 = 0;
    int flag = 0;
};

struct HRTCScreenSource
{
    int32_t sourceId;
    char name[512];
    int32_t reserved1;
    int32_t isWindow; // 0 a screen, 1 a window
    int32_t reserved2;
};
static_assert(sizeof(HRTCScreenSource) == 528, "screen source layout");

struct HRTCScreenShareParam
{
    int32_t flag = 0; // low byte used
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct HRTCScreenShareEncoderConfig
{
    int32_t frameRate = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitrate = 0;
};

} // namespace rtc
} // namespace huawei
