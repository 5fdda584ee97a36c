#pragma once

#include "rylivertc/RyLiveRecords.h"

#include "trtc/TRTCTypeDef.h"

namespace RYL {

// The twenty TRTC video resolutions the engine accepts (landscape only).
class RyTrtcResolutionTable
{
public:
    // The id whose width and height equal the record's; 0 when none does.
    static int find(const RyLiveVideoEncoderConfig &config);
    // Encoder parameters for a matching record: landscape, the record's
    // frame rate and bitrate, no minimum, no adjustment.
    static trtc::TRTCVideoEncParam encParam(const RyLiveVideoEncoderConfig &config, int id);
};

} // namespace RYL
