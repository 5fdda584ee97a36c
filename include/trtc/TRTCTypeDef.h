/*
 * Data types that ITRTCCloud and its callbacks pass to each other. Callers fill the parameter
 * structs and hand them to the cloud, while frames, volumes and quality figures come back through
 * the callbacks. The structs own nothing: their text and data members are raw pointers, so copying
 * a struct shares the memory instead of duplicating it. Device and screen-source lists are objects
 * that the caller reads by index below getCount() and then ends with release().
 */
#pragma once

#include "wintypes/WinTypes.h"

#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
// Keeps the marked functions visible to other modules even when the library is built with hidden
// symbols by default.
#define TRTC_API __attribute__((visibility("default")))
#else
#define TRTC_API
#endif

namespace trtc {

enum TRTCAppScene { TRTCAppSceneVideoCall = 0, TRTCAppSceneLIVE = 1 };
// Numbering starts at 20, so a zero-initialised integer cast to this type matches neither role.
enum TRTCRoleType { TRTCRoleAnchor = 20, TRTCRoleAudience = 21 };
enum TRTCVideoStreamType { TRTCVideoStreamTypeBig = 0, TRTCVideoStreamTypeSmall = 1, TRTCVideoStreamTypeSub = 2 };
enum TRTCVideoPixelFormat { TRTCVideoPixelFormat_Unknown = 0, TRTCVideoPixelFormat_I420 = 1 };
enum TRTCVideoBufferType { TRTCVideoBufferType_Unknown = 0, TRTCVideoBufferType_Buffer = 1 };
enum TRTCAudioFrameFormat { TRTCAudioFrameFormatNone = 0, TRTCAudioFrameFormatPCM = 1 };
enum TRTCVideoResolutionMode { TRTCVideoResolutionModeLandscape = 0, TRTCVideoResolutionModePortrait = 1 };
enum TRTCScreenCaptureSourceType { TRTCScreenCaptureSourceTypeWindow = 0, TRTCScreenCaptureSourceTypeScreen = 1 };
enum TRTCWaterMarkSrcType { TRTCWaterMarkSrcTypeFile = 0 };
enum TRTCQuality { TRTCQuality_Unknown = 0, TRTCQuality_Excellent = 1 };

// Error codes: enter-room refusals, parameters, devices.
enum TXLiteAVError {
    // Being unscoped, these enumerators convert implicitly to the int that onError takes as its
    // errCode.
    ERR_ROOM_ENTER_FAIL = -3301,
    ERR_ROOM_REQUEST_ENTER_ROOM_TIMEOUT = -3308,
    ERR_SDK_APPID_INVALID = -3317,
    ERR_ROOM_ID_INVALID = -3318,
    ERR_USER_ID_INVALID = -3319,
    ERR_USER_SIG_INVALID = -3320,
    ERR_ENTER_ROOM_PARAM_NULL = -3316,
    ERR_SERVER_INFO_SERVICE_SUSPENDED = -100013,
    ERR_INVALID_PARAMETER = -1001,
    ERR_CAMERA_START_FAIL = -1301,
    ERR_MIC_START_FAIL = -1302,
    ERR_SPEAKER_START_FAIL = -1321,
};

// The texts must stay alive for as long as anyone reads them through this struct or a copy of it.
struct TRTCParams
{
    uint32_t sdkAppId = 0;
    const char *userId = nullptr;
    const char *userSig = nullptr;
    uint32_t roomId = 0;
    const char *strRoomId = nullptr;
    TRTCRoleType role = TRTCRoleAnchor;
    const char *streamId = nullptr;
    const char *userDefineRecordId = nullptr;
    const char *privateMapKey = nullptr;
    const char *businessInfo = nullptr;
};

// One type serves the main, small and sub-stream encoders, so the defaults apply to whichever of
// them receives an unmodified struct.
struct TRTCVideoEncParam
{
    int videoResolution = 108;
    TRTCVideoResolutionMode resMode = TRTCVideoResolutionModeLandscape;
    uint32_t videoFps = 15;
    uint32_t videoBitrate = 550;
    uint32_t minVideoBitrate = 0;
    bool enableAdjustRes = false;
};

struct TRTCVideoFrame
{
    TRTCVideoPixelFormat videoFormat = TRTCVideoPixelFormat_Unknown;
    TRTCVideoBufferType bufferType = TRTCVideoBufferType_Unknown;
    char *data = nullptr;
    int textureId = 0;
    // Size of data in bytes. A tightly packed I420 frame of 640 by 360 takes 640 * 360 + 2 * (320
    // * 180) = 345600.
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t timestamp = 0;
    int rotation = 0;
};

// A default frame already names a rate and a channel count but has no format and no data, so those
// two fields alone do not show that it holds audio.
struct TRTCAudioFrame
{
    TRTCAudioFrameFormat audioFormat = TRTCAudioFrameFormatNone;
    char *data = nullptr;
    uint32_t length = 0;
    uint32_t sampleRate = 48000;
    uint32_t channel = 1;
    uint64_t timestamp = 0;
};

struct TRTCVolumeInfo
{
    const char *userId = nullptr;
    uint32_t volume = 0;
};

struct TRTCQualityInfo
{
    const char *userId = nullptr;
    int quality = 0; // 0 unknown, 1 excellent ... 6 down
};

struct TRTCImageBuffer
{
    const char *buffer = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct TRTCScreenCaptureSourceInfo
{
    TRTCScreenCaptureSourceType type = TRTCScreenCaptureSourceTypeWindow;
    HWND sourceId = nullptr;
    const char *sourceName = nullptr;
    TRTCImageBuffer thumbBGRA;
    TRTCImageBuffer iconBGRA;
};

struct TRTCScreenCaptureProperty
{
    bool enableCaptureMouse = true;
    bool enableHighLight = true;
    bool enableHighPerformance = true;
    int highLightColor = 0;
    int highLightWidth = 0;
    bool enableCaptureChildWindow = false;
};

class ITRTCScreenCaptureSourceList
{
protected:
    // Protected, so deleting through this interface does not compile and release() is how a caller
    // gives the list up.
    virtual ~ITRTCScreenCaptureSourceList() = default;

public:
    virtual uint32_t getCount() = 0;
    // Returned by value, yet sourceName and both image buffers remain pointers, so keeping the
    // struct does not keep what they point to.
    virtual TRTCScreenCaptureSourceInfo getSourceInfo(uint32_t index) = 0;
    virtual void release() = 0;
};

// Device kinds and hot-plug states of onDeviceChange.
enum TRTCDeviceType { TRTCDeviceTypeMic = 0, TRTCDeviceTypeSpeaker = 1, TRTCDeviceTypeCamera = 2 };
enum TRTCDeviceState { TRTCDeviceStateAdd = 0, TRTCDeviceStateRemove = 1, TRTCDeviceStateActive = 2 };

// A snapshot of the devices of one kind; texts stay valid until release.
class ITRTCDeviceCollection
{
protected:
    virtual ~ITRTCDeviceCollection() = default;

public:
    virtual uint32_t getCount() = 0;
    // Name and id of an entry; "" past the end.
    virtual const char *getDeviceName(uint32_t index) = 0;
    virtual const char *getDevicePID(uint32_t index) = 0;
    virtual void release() = 0;
};

// One device; empty texts when there is none of its kind.
class ITRTCDeviceInfo
{
protected:
    virtual ~ITRTCDeviceInfo() = default;

public:
    virtual const char *getDeviceName() = 0;
    virtual const char *getDevicePID() = 0;
    virtual void release() = 0;
};

} // namespace trtc
