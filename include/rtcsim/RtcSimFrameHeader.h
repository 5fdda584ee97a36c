#pragma once

#include "rtcsim/RtcSimExport.h"

#include <cstdint>
#include <string>

namespace rtcsim {

// The first row of every synthetic frame's Y plane carries who sent it, on
// which stream, and a running counter; this reads it back.
struct RTCSIM_API FrameHeader
{
    bool valid = false;
    std::string sender;
    int streamType = 0;
    uint32_t counter = 0;

    // Writes the header into the first row (width bytes) of a Y plane;
    // names longer than 48 bytes are cut. Needs width >= 64.
    static void write(uint8_t *yRow, uint32_t width, const std::string &sender, int streamType, uint32_t counter);
    // Reads the header of a frame; invalid when the row holds none.
    static FrameHeader read(const uint8_t *yRow, uint32_t width);
};

} // namespace rtcsim
