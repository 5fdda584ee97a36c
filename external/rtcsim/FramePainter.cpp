/*
 * Draws synthetic I420 frames into buffers the caller owns, generates a sine tone, and encodes or
 * decodes the header held in a frame's first row. paintAll fills the three planes and the name,
 * then hands over to paintChanges, which can afterwards be called alone on the same buffer because
 * it touches only the header row and the clock. Both pick the text scale from the width by the
 * same rule, so the clock lands on the same spot each time. The painting code keeps no state; the
 * tone generator carries its phase from one block to the next.
 */
#include "rtcsim/FramePainter.h"

#include "rtcsim/RtcSimFrameHeader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rtcsim {

namespace {

constexpr uint32_t kNameTop = 16;
constexpr uint32_t kScale = 4;
constexpr uint32_t kGlyphW = 3;
constexpr uint32_t kGlyphH = 5;
constexpr uint8_t kPaper = 0x30;
constexpr uint8_t kInk = 0xE0;

// 3 x 5 glyphs, rows from the top, '1' = ink.
const char *glyph(char c)
{
    // Each string holds 15 cells, indexed as row * 3 + column. For example '1' is 010 110 010 010
    // 111, read from the top row down.
    static const char *digits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                     "101101111001001", "111100111001111", "111100111101111", "111001010010010",
                                     "111101111101111", "111101111001111"};
    static const char *letters[26] = {"010101111101101", "110101110101110", "011100100100011", "110101101101110",
                                      "111100110100111", "111100110100100", "011100101101011", "101101111101101",
                                      "111010010010111", "001001001101010", "101101110101101", "100100100100111",
                                      "101111111101101", "110101101101101", "010101101101010", "110101110100100",
                                      "010101101110011", "110101110101101", "011100010001110", "111010010010010",
                                      "101101101101111", "101101101101010", "101101111111101", "101101010101101",
                                      "101101010010010", "111001010100111"};
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return letters[c - 'A'];
    switch (c) {
    case ':':
        return "000010000010000";
    case '.':
        return "000000000000010";
    case '-':
        return "000000111000000";
    case '_':
        return "000000000000111";
    // A character without a glyph becomes a blank cell. Names are walked byte by byte, so a UTF-8
    // character of three bytes takes three blank cells.
    default:
        return "000000000000000";
    }
}

// A 32-bit FNV-1a hash with the salt added to its start value. The remainder is 0 to 127, so the
// result stays within 64 to 191, and the same name and salt give the same value on every run.
uint8_t colourOf(const std::string &name, int salt)
{
    uint32_t h = 2166136261u + static_cast<uint32_t>(salt);
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return static_cast<uint8_t>(64 + h % 128);
}

} // namespace

std::string FramePainter::clockText(uint64_t elapsedMs)
{
    // Minutes wrap at 100, which keeps the text at nine characters. For example 3661005 ms gives
    // 61:01.005.
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u.%03u", static_cast<unsigned>(elapsedMs / 60000 % 100),
                  static_cast<unsigned>(elapsedMs / 1000 % 60), static_cast<unsigned>(elapsedMs % 1000));
    return text;
}

void FramePainter::drawText(uint8_t *y, uint32_t width, uint32_t height, uint32_t x, uint32_t top,
                            const std::string &text, uint32_t scale, uint8_t ink, uint8_t paper)
{
    for (char c : text) {
        const char *g = glyph(c);
        // Paper pixels are written as well as ink, so a new clock text fully covers the old one
        // without clearing the area first. Text that crosses the right or bottom edge is clipped.
        for (uint32_t gy = 0; gy < kGlyphH * scale; ++gy) {
            const uint32_t row = top + gy;
            if (row >= height)
                break;
            for (uint32_t gx = 0; gx < (kGlyphW + 1) * scale; ++gx) {
                const uint32_t col = x + gx;
                if (col >= width)
                    break;
                const uint32_t cx = gx / scale;
                // Dividing by the scale turns each glyph cell into a square block. At scale 4 a
                // character is 16 pixels wide, and gx 12 to 15 gives cx 3, the blank gap. Testing
                // cx first keeps that column from reading the next row's cell.
                const bool on = cx < kGlyphW && g[(gy / scale) * kGlyphW + cx] == '1';
                y[row * width + col] = on ? ink : paper;
            }
        }
        x += (kGlyphW + 1) * scale;
        if (x >= width)
            break;
    }
}

void FramePainter::paintAll(uint8_t *data, uint32_t width, uint32_t height, const std::string &name, int streamType,
                            uint32_t counter, uint64_t elapsedMs)
{
    // The buffer must hold frameLength bytes, with the planes packed one after another. For 640 x
    // 360 that is 230400 bytes of Y, then 57600 each of U and V.
    const size_t ySize = static_cast<size_t>(width) * height;
    std::memset(data, kPaper, ySize);
    std::memset(data + ySize, colourOf(name, streamType), ySize / 4);
    std::memset(data + ySize + ySize / 4, colourOf(name, streamType + 7), ySize / 4);
    const uint32_t scale = width >= 320 ? kScale : 1;
    drawText(data, width, height, 8, kNameTop, name, scale, kInk, kPaper);
    // This has to come last, because the fill above would wipe out the header row and the clock.
    paintChanges(data, width, height, name, streamType, counter, elapsedMs);
}

void FramePainter::paintChanges(uint8_t *data, uint32_t width, uint32_t height, const std::string &name, int streamType,
                                uint32_t counter, uint64_t elapsedMs)
{
    if (width >= 64 && height > 0)
        FrameHeader::write(data, width, name, streamType, counter);
    const uint32_t scale = width >= 320 ? kScale : 1;
    // The clock starts three scaled rows below the name. At scale 4 the name covers rows 16 to 35
    // and the clock starts at row 48; at scale 1 it starts at row 24.
    const uint32_t top = kNameTop + (kGlyphH + 3) * scale;
    drawText(data, width, height, 8, top, clockText(elapsedMs), scale, kInk, kPaper);
}

void ToneMaker::next(int16_t *out, int volume)
{
    const double step = 2.0 * M_PI * 440.0 / 48000.0;
    const double amplitude = 8000.0 * (volume < 0 ? 0 : volume > 100 ? 100 : volume) / 100.0;
    for (uint32_t i = 0; i < kSamples; ++i) {
        out[i] = static_cast<int16_t>(amplitude * std::sin(m_phase));
        m_phase += step;
    }
    // One block holds 8.8 periods of the tone, so the phase is carried over to make blocks join
    // without a jump. Reducing it to one turn keeps it small and the sine precise however long the
    // tone runs.
    m_phase = std::fmod(m_phase, 2.0 * M_PI);
}

// FrameHeader: "RS", stream, counter (4 bytes, little end first), name
// length, name, xor of everything before.
void FrameHeader::write(uint8_t *row, uint32_t width, const std::string &sender, int streamType, uint32_t counter)
{
    if (width < 64)
        return;
    // The name is cut at 48 bytes, so the longest header is 8 + 48 + 1 = 57 bytes and fits the
    // 64-byte array.
    const size_t length = std::min<size_t>(sender.size(), 48);
    uint8_t bytes[64] = {};
    size_t n = 0;
    bytes[n++] = 'R';
    bytes[n++] = 'S';
    bytes[n++] = static_cast<uint8_t>(streamType);
    for (int i = 0; i < 4; ++i)
        bytes[n++] = static_cast<uint8_t>(counter >> (8 * i));
    bytes[n++] = static_cast<uint8_t>(length);
    std::memcpy(bytes + n, sender.data(), length);
    n += length;
    uint8_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum ^= bytes[i];
    bytes[n++] = sum;
    std::memset(row, 0, width);
    std::memcpy(row, bytes, n);
}

FrameHeader FrameHeader::read(const uint8_t *row, uint32_t width)
{
    FrameHeader header;
    if (!row || width < 64 || row[0] != 'R' || row[1] != 'S')
        return header;
    const size_t length = row[7];
    // The limit is checked before the length is used as an index. The checksum then sits at byte
    // 56 at most, inside the 64 bytes required above. A row that fails a check yields the header
    // as default-constructed.
    if (length > 48)
        return header;
    uint8_t sum = 0;
    for (size_t i = 0; i < 8 + length; ++i)
        sum ^= row[i];
    if (sum != row[8 + length])
        return header;
    header.valid = true;
    header.streamType = row[2];
    header.counter = static_cast<uint32_t>(row[3]) | static_cast<uint32_t>(row[4]) << 8
                     | static_cast<uint32_t>(row[5]) << 16 | static_cast<uint32_t>(row[6]) << 24;
    header.sender.assign(reinterpret_cast<const char *>(row + 8), length);
    return header;
}

} // namespace rtcsim
