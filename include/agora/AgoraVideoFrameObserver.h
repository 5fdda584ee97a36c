#pragma once

#include "agora/AgoraTypes.h"

namespace agora {
namespace media {

// One I420 picture in three planes.
struct VideoFrame
{
    int width = 0;
    int height = 0;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    void *y = nullptr;
    void *u = nullptr;
    void *v = nullptr;
    int rotation = 0;
    int64_t timeMs = 0;
};

// Raw video frames for whoever hands the observer to an engine; the
// answers tell the engine what the observer wants.
class IVideoFrameObserver
{
public:
    virtual ~IVideoFrameObserver() = default;
    // The local camera's picture; false drops it.
    virtual bool onLocalFrame(VideoFrame &frame) = 0;
    // The local picture about to be encoded.
    virtual bool onEncodingFrame(VideoFrame &frame) = 0;
    // A remote user's picture.
    virtual bool onRemoteFrame(rtc::UserId uid, VideoFrame &frame) = 0;
    // Whether pictures come turned upright.
    virtual bool wantsUpright() = 0;
    // The pixel layout wanted: 3 I420.
    virtual int preferredFormat() = 0;
    // Whether pictures come mirrored as shown.
    virtual bool wantsMirrored() = 0;
    // A remote user's picture in a named channel.
    virtual bool onChannelRemoteFrame(const char *channelId, rtc::UserId uid, VideoFrame &frame) = 0;
    // Where in the pipeline pictures are observed (a bit set).
    virtual unsigned int observedPositions() = 0;
};

} // namespace media
} // namespace agora
