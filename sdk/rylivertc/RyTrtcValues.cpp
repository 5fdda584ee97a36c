/*
 * Parses the number at the start of a text and maps an SDK video frame to the engine's own record,
 * field by field.
 */
#include "rylivertc/RyTrtcValues.h"

#include <climits>

namespace RYL {

uint32_t RyTrtcValues::leadingNumber(const std::string &text)
{
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so the 64-bit value itself cannot overflow. "12ab" gives 12,
        // and "4294967296" gives 4294967295.
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

RyLiveVideoFrame RyTrtcValues::liveFrame(const trtc::TRTCVideoFrame &frame, trtc::TRTCVideoStreamType streamType)
{
    RyLiveVideoFrame f;
    f.pixelFormat = static_cast<int>(frame.videoFormat);
    f.bufferType = static_cast<int>(frame.bufferType);
    f.streamType = static_cast<int>(streamType);
    f.data = frame.data;
    f.textureId = frame.textureId;
    f.length = frame.length;
    f.width = frame.width;
    f.height = frame.height;
    f.timestamp = frame.timestamp;
    return f;
}

} // namespace RYL
