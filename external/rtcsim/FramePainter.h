#pragma once

#include <cstdint>
#include <string>

namespace rtcsim {

// Paints the synthetic I420 frames: a background in the sender's colour with
// its name, a running clock below, and the header row on top.
class FramePainter
{
public:
    static uint32_t frameLength(uint32_t width, uint32_t height) { return width * height * 3 / 2; }
    // The whole frame: background, name, clock, header.
    static void paintAll(uint8_t *data, uint32_t width, uint32_t height, const std::string &name, int streamType,
                         uint32_t counter, uint64_t elapsedMs);
    // Only what changes from frame to frame: header row and clock.
    static void paintChanges(uint8_t *data, uint32_t width, uint32_t height, const std::string &name, int streamType,
                             uint32_t counter, uint64_t elapsedMs);
    // "MM:SS.mmm"
    static std::string clockText(uint64_t elapsedMs);

private:
    static void drawText(uint8_t *y, uint32_t width, uint32_t height, uint32_t x, uint32_t top, const std::string &text,
                         uint32_t scale, uint8_t ink, uint8_t paper);
};

// 20 ms of a 440 Hz tone, 16-bit mono at 48 kHz.
class ToneMaker
{
public:
    static constexpr uint32_t kSamples = 960;
    static constexpr uint32_t kBytes = kSamples * 2;
    // Writes the next 20 ms at the given volume (0..100).
    void next(int16_t *out, int volume);

private:
    double m_phase = 0.0;
};

} // namespace rtcsim
