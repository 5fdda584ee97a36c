#pragma once

#include "rtcsim/RtcSimExport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rtcsim {

// Stream types: 0 main (camera), 1 small, 2 sub (screen share).
enum StreamType : int { kMainStream = 0, kSmallStream = 1, kSubStream = 2 };

// What an endpoint hears from its room. The fields a..c and text carry the
// arguments of each kind as listed.
enum class EventKind : int {
    EnterRoom,           // a = result (elapsed ms on success, negative code on failure)
    ExitRoom,            // a = reason
    SwitchRole,          // a = code (0), text = message
    RemoteUserEnter,     // user
    RemoteUserLeave,     // user, a = reason (0 left, 1 dropped, 2 kicked)
    VideoAvailable,      // user, a = 1/0
    SubStreamAvailable,  // user, a = 1/0
    AudioAvailable,      // user, a = 1/0
    FirstVideoFrame,     // user ("" = local preview), a = stream type, b = width, c = height
    FirstAudioFrame,     // user
    SendFirstLocalVideo, // a = stream type
    SendFirstLocalAudio,
    NetworkQuality, // user (local), a = quality
    ConnectionLost,
    TryToReconnect,
    ConnectionRecovery,
    UserVoiceVolume, // user, a = volume, b = total
    ScreenCaptureStarted,
    ScreenCaptureStopped, // a = reason
    Error,                // a = code, text = message
    Warning,              // a = code, text = message
    DeviceChange,         // text = device id, a = kind (0 mic, 1 speaker, 2 camera), b = state (0 added, 1 removed)
    DeviceReady,          // a = kind (0 mic, 2 camera); delivered by a vendor layer
    DeviceTestVolume,     // a = kind (0 mic, 1 speaker), b = volume; delivered by a vendor layer
};

struct RTCSIM_API Event
{
    EventKind kind = EventKind::Error;
    std::string user;
    int a = 0;
    int b = 0;
    int c = 0;
    std::string text;
};

// One I420 frame in one buffer of width * height * 3 / 2 bytes, valid only
// during the call that hands it over.
struct RTCSIM_API VideoFrame
{
    int streamType = 0;
    uint8_t *data = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t timestamp = 0; // milliseconds since the sender started the stream
};

// 20 ms of 16-bit mono PCM at 48 kHz, valid only during the call.
struct RTCSIM_API AudioFrame
{
    uint8_t *data = nullptr;
    uint32_t length = 0;
    uint32_t sampleRate = 48000;
    uint32_t channels = 1;
    uint64_t timestamp = 0;
};

using EventSink = std::function<void(const Event &)>;
// user "" is the endpoint's own preview.
using VideoSink = std::function<void(const std::string &user, VideoFrame &frame)>;
using AudioSink = std::function<void(AudioFrame &frame)>;
// Sees, and may change in place, each frame of a local camera before it
// reaches the preview or a receiver.
using CaptureFilter = std::function<void(VideoFrame &frame)>;

// Frame and audio counts of the whole world or of one endpoint.
struct RTCSIM_API Counters
{
    uint64_t videoSent = 0;      // frames made for a subscriber
    uint64_t videoDelivered = 0; // frames handed to a video sink
    uint64_t videoLost = 0;      // frames skipped because the media thread fell behind
    uint64_t audioSent = 0;
    uint64_t audioDelivered = 0;
};

// A screen or window that can be shared; thumbnails are BGRA pixels owned
// by the core and kept for the life of the process.
struct RTCSIM_API ScreenSource
{
    int type = 0; // 0 window, 1 screen
    intptr_t id = 0;
    std::string name;
    const uint8_t *thumb = nullptr;
    uint32_t thumbLength = 0;
    uint32_t thumbWidth = 0;
    uint32_t thumbHeight = 0;
};

struct RTCSIM_API Device
{
    std::string id;
    std::string name;
};

} // namespace rtcsim
