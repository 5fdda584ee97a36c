#pragma once

#include "rylivertc/RyLiveRecords.h"

#include "trtc/TRTCTypeDef.h"

#include <cstdint>
#include <string>

namespace RYL {

// Conversions between the caller's values and the TRTC SDK's, shared by the
// main engine and the sub-engine.
class RyTrtcValues
{
public:
    // The leading decimal digits of a text as a 32-bit number (0 when there
    // are none; the largest value when they do not fit).
    static uint32_t leadingNumber(const std::string &text);
    // The caller's view of a TRTC frame; the data stays the SDK's.
    static RyLiveVideoFrame liveFrame(const trtc::TRTCVideoFrame &frame, trtc::TRTCVideoStreamType streamType);
};

} // namespace RYL
