#pragma once

#include "rylivertc/RyLiveRecords.h"

#include <cstdint>
#include <vector>

namespace calyxtest {

// An I420 frame of the given size over `pixels` (filled with 9s).
RYL::RyLiveVideoFrame i420(std::vector<char> &pixels, uint32_t width, uint32_t height);

} // namespace calyxtest
