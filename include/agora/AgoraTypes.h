#pragma once

// Records and values of the Agora engine interface as the live engines use
// them. Texts are borrowed for the call unless a record owns a field.

#include "wintypes/WinTypes.h"

#include <cstdint>

namespace agora {
namespace rtc {

class IRtcEngineEventHandler;

// A member of a channel; ids are decimal numbers in the 32-bit range.
using UserId = unsigned int;

// Room id bytes a canvas holds, terminator included.
constexpr int kCanvasChannelIdSize = 64;

// The initialisation record.
struct EngineContext
{
    IRtcEngineEventHandler *eventHandler = nullptr;
    const char *appId = nullptr;
    void *reserved = nullptr;
};

// A window that shows one user's video (uid 0: the local camera).
struct VideoCanvas
{
    HWND view = nullptr;
    int renderMode = 1; // 1 fill the window, 2 fit into it
    char channelId[kCanvasChannelIdSize] = {};
    UserId uid = 0;
    void *reserved = nullptr;
};

struct VideoEncoderConfiguration
{
    int width = 640;
    int height = 360;
    int frameRate = 15;
    int minFrameRate = -1;
    int bitrate = 0; // kbit/s
    int minBitrate = -1;
    int orientation = 0;
    int degradation = 0;
    int mirror = 0;
};

// A part of a window, in its pixels.
struct Region
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct CaptureSettings
{
    int width = 1920;
    int height = 1080;
    int frameRate = 5;
    int bitrate = 0;
    bool withCursor = true;
};

struct WatermarkImage
{
    const char *path = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One speaker of a volume notice; volume 0..255.
struct SpeakerVolume
{
    UserId uid = 0;
    unsigned int volume = 0;
};

} // namespace rtc
} // namespace agora
