#pragma once

#include "hrtc/HRTCTypes.h"
#include "rylivertc/RyLiveRecords.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace RYL {

// A decoded picture: 32-bit pixels, bytes B, G, R, A in memory, rows of
// width * 4 bytes.
struct RyHrtcBitmap
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The camera watermark of the HRTC engine: a PNG or JPEG picture turned
// into planar YUV with an opacity plane, rescaled when the frame width
// changes and blended into captured I420 frames. Locked: loads run on the
// caller's thread, scaling and blending on the capture threads.
class RyWaterMarkHRTC
{
public:
    // Pictures larger than this on either side are refused.
    static constexpr int kMaxSide = 4096;

    static RyWaterMarkHRTC &getInstance();

    bool load(const char *path);
    // Scales the loaded picture to w x h (rounded up to even) and converts it.
    bool scaleSourceTo(int w, int h);
    bool scaleTo(const RyHrtcBitmap *bitmap, int w, int h);
    bool convert(const RyHrtcBitmap &bitmap);
    bool blendInto(uint8_t *frame, int W, int H, int x, int y);

    bool hasSource() const;
    int sourceWidth() const;
    int sourceHeight() const;
    int width() const;
    int height() const;
    // A copy of the converted planes (Y, U, V, A).
    std::vector<uint8_t> pixels() const;

    // Decoders, usable alone: false for a missing, unreadable, oversized or
    // unsupported file.
    static bool decodeFile(const char *path, RyHrtcBitmap *out);

private:
    RyWaterMarkHRTC() = default;
    bool scaleLocked(const RyHrtcBitmap *bitmap, int w, int h);
    bool convertLocked(const RyHrtcBitmap &bitmap);

    mutable std::mutex m_lock;
    std::unique_ptr<RyHrtcBitmap> m_source;
    int m_width = -1;
    int m_height = -1;
    std::vector<uint8_t> m_pixels;
};

// A frame of the HRTC SDK as the caller's render record: I420, stream type
// 2 for an auxiliary frame, else 1 up to 360 lines on the short side and 0
// above; the data is the vendor's, not copied.
void toLiveVideoFrame(const huawei::rtc::HRTCVideoFrame &frame, RyLiveVideoFrame *out, bool auxStream);

} // namespace RYL
