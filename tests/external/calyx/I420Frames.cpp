/*
 * Builds a uniform test picture in a buffer the caller owns.
 */
#include "I420Frames.h"

namespace calyxtest {

RYL::RyLiveVideoFrame i420(std::vector<char> &pixels, uint32_t width, uint32_t height)
{
    pixels.assign(size_t(width) * height * 3 / 2, 9);
    RYL::RyLiveVideoFrame frame;
    frame.pixelFormat = 1;
    frame.bufferType = 1;
    // The frame borrows this memory, so the vector must outlive it unchanged.
    frame.data = pixels.data();
    frame.length = uint32_t(pixels.size());
    frame.width = width;
    frame.height = height;
    return frame;
}

} // namespace calyxtest
