/*
 * Decodes a PNG or JPEG watermark to BGRA, converts it to YUV planes plus a full-size alpha plane,
 * and blends those into video frames in place. load() decodes outside the lock, then converts,
 * going through scaleLocked() when a side is odd. It keeps the decoded bitmap so that
 * scaleSourceTo() starts from the original each time. The methods that use the stored bitmap or
 * planes take m_lock, and those ending in Locked need it held already.
 */
#include "rylivertc/RyWaterMarkHRTC.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace RYL {

namespace {

struct FileCloser
{
    void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool decodePng(const char *path, RyHrtcBitmap *out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    // Checked before the buffer is allocated, so a header cannot demand a huge one. The early
    // return has to free the state libpng set up when it began reading.
    if (image.width == 0 || image.height == 0 || image.width > RyWaterMarkHRTC::kMaxSide
        || image.height > RyWaterMarkHRTC::kMaxSide) {
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels = std::move(pixels);
    return true;
}

// manager has to stay the first member, because jpegFail() casts libjpeg's pointer to it back to
// this struct.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's own handler would end the process, and error_exit must not return, so control jumps
// back to the setjmp in decodeJpeg().
void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

bool decodeJpeg(FILE *file, RyHrtcBitmap *out)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    // Everything that must be freed after a jump lives outside this frame.
    std::vector<uint8_t> *pixels = new std::vector<uint8_t>();
    std::vector<uint8_t> *row = new std::vector<uint8_t>();
    bool ok = false;
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        if (info.image_width > 0 && info.image_height > 0 && info.image_width <= RyWaterMarkHRTC::kMaxSide
            && info.image_height <= RyWaterMarkHRTC::kMaxSide) {
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress(&info);
            const size_t w = info.output_width;
            // Filling with 255 makes every pixel opaque; the loop below writes just the three
            // colour bytes.
            pixels->assign(w * info.output_height * 4, 255);
            row->resize(w * 3);
            while (info.output_scanline < info.output_height) {
                JSAMPROW rows[1] = {row->data()};
                // Taken before the read, which advances output_scanline.
                const JDIMENSION line = info.output_scanline;
                jpeg_read_scanlines(&info, rows, 1);
                uint8_t *dst = pixels->data() + line * w * 4;
                for (size_t x = 0; x < w; ++x) {
                    dst[x * 4 + 0] = (*row)[x * 3 + 2];
                    dst[x * 4 + 1] = (*row)[x * 3 + 1];
                    dst[x * 4 + 2] = (*row)[x * 3 + 0];
                }
            }
            jpeg_finish_decompress(&info);
            out->width = static_cast<int>(info.output_width);
            out->height = static_cast<int>(info.output_height);
            out->pixels = std::move(*pixels);
            // Set after the last call that can jump, so a failed decode still returns false.
            ok = true;
        }
    }
    jpeg_destroy_decompress(&info);
    delete pixels;
    delete row;
    return ok;
}

// Mixes two samples by an alpha of 0 to 255, using * 257 >> 16 as a rounded division by 255. Frame
// 100, mark 200 and alpha 128 give 38300, plus 128 is 38428, and the result is 150. Alpha 0
// returns the frame's value unchanged and 255 the mark's.
uint8_t blend(uint8_t frame, uint8_t mark, unsigned a)
{
    return static_cast<uint8_t>(((frame * (255u - a) + mark * a + 128u) * 257u) >> 16);
}

} // namespace

RyWaterMarkHRTC &RyWaterMarkHRTC::getInstance()
{
    static RyWaterMarkHRTC keeper;
    return keeper;
}

// Chooses the decoder by the leading bytes, not by the file's extension.
bool RyWaterMarkHRTC::decodeFile(const char *path, RyHrtcBitmap *out)
{
    if (!path || !*path || !out)
        return false;
    File file(std::fopen(path, "rb"));
    if (!file)
        return false;
    unsigned char magic[8] = {};
    const size_t n = std::fread(magic, 1, sizeof magic, file.get());
    if (n == sizeof magic && png_sig_cmp(magic, 0, sizeof magic) == 0) {
        // decodePng() opens the path itself, so this handle is no longer needed.
        file.reset();
        return decodePng(path, out);
    }
    if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        // The signature check has consumed bytes that libjpeg needs to see.
        std::rewind(file.get());
        return decodeJpeg(file.get(), out);
    }
    return false;
}

bool RyWaterMarkHRTC::load(const char *path)
{
    auto bitmap = std::make_unique<RyHrtcBitmap>();
    const bool decoded = decodeFile(path, bitmap.get());
    std::lock_guard<std::mutex> lock(m_lock);
    // The old source goes even when decoding failed, but the converted planes stay, so blendInto()
    // continues with the previous mark.
    m_source.reset();
    if (!decoded)
        return false;
    // Chroma has one sample for two pixels each way, so odd sides are first stretched to even
    // ones: 101 by 50 becomes 102 by 50. m_source keeps the decoded size.
    const bool ok = (bitmap->width % 2 || bitmap->height % 2) ? scaleLocked(bitmap.get(), bitmap->width, bitmap->height)
                                                              : convertLocked(*bitmap);
    if (ok)
        m_source = std::move(bitmap);
    return ok;
}

bool RyWaterMarkHRTC::scaleSourceTo(int w, int h)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return scaleLocked(m_source.get(), w, h);
}

bool RyWaterMarkHRTC::scaleTo(const RyHrtcBitmap *bitmap, int w, int h)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return scaleLocked(bitmap, w, h);
}

bool RyWaterMarkHRTC::scaleLocked(const RyHrtcBitmap *bitmap, int w, int h)
{
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return false;
    // Rounds an odd side up to the next even number; even sides stay as they are.
    const int W = (w + 1) & ~1;
    const int H = (h + 1) & ~1;
    RyHrtcBitmap scaled;
    scaled.width = W;
    scaled.height = H;
    scaled.pixels.resize(static_cast<size_t>(W) * H * 4);
    // Stretched by nearest sample.
    for (int r = 0; r < H; ++r) {
        // Multiplied in 64 bits to avoid overflow. As r stays below H, the result stays below the
        // source's height: row 3 of 4 over a source 2 high reads row 1.
        const int sr = static_cast<int>(static_cast<int64_t>(r) * bitmap->height / H);
        const uint8_t *src = bitmap->pixels.data() + static_cast<size_t>(sr) * bitmap->width * 4;
        uint8_t *dst = scaled.pixels.data() + static_cast<size_t>(r) * W * 4;
        for (int c = 0; c < W; ++c) {
            const int sc = static_cast<int>(static_cast<int64_t>(c) * bitmap->width / W);
            std::memcpy(dst + c * 4, src + sc * 4, 4);
        }
    }
    return convertLocked(scaled);
}

bool RyWaterMarkHRTC::convert(const RyHrtcBitmap &bitmap)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return convertLocked(bitmap);
}

// The plane layout relies on even sides, which load() and scaleLocked() provide. A refused bitmap
// leaves the stored planes untouched.
bool RyWaterMarkHRTC::convertLocked(const RyHrtcBitmap &bitmap)
{
    const int w = bitmap.width;
    const int h = bitmap.height;
    if (w <= 0 || h <= 0 || bitmap.pixels.size() < static_cast<size_t>(w) * h * 4)
        return false;
    const size_t area = static_cast<size_t>(w) * h;
    // One buffer holds the Y, U, V and A planes in turn. For 4 by 2 pixels the area is 8, so they
    // start at 0, 8, 10 and 12, and the total is 20 bytes.
    std::vector<uint8_t> out(area * 5 / 2);
    uint8_t *Y = out.data();
    uint8_t *U = Y + area;
    uint8_t *V = Y + area * 5 / 4;
    uint8_t *A = Y + area * 3 / 2;
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int r = 0; r < h; ++r) {
        const uint8_t *row = bitmap.pixels.data() + r * stride;
        for (int c = 0; c < w; ++c) {
            const int B = row[c * 4], G = row[c * 4 + 1], R = row[c * 4 + 2];
            // BT.601 limited range: black gives 16 and white (220 * 255 >> 8) + 16 = 235.
            Y[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(((25 * B + 66 * R + 129 * G) >> 8) + 16);
            A[static_cast<size_t>(r) * w + c] = row[c * 4 + 3];
            // Chroma comes from the top left pixel of each 2 by 2 block, without averaging.
            if (r % 2 == 0 && c % 2 == 0) {
                const size_t i = static_cast<size_t>(r / 2) * (w / 2) + c / 2;
                // The sum may be negative before 128 is added: pure red gives -38 + 128 = 90 here
                // and 111 + 128 = 239 for V.
                U[i] = static_cast<uint8_t>(((112 * B - 74 * G - 38 * R) >> 8) + 128);
                V[i] = static_cast<uint8_t>(((112 * R - 94 * G - 18 * B) >> 8) + 128);
            }
        }
    }
    m_pixels = std::move(out);
    m_width = w;
    m_height = h;
    return true;
}

// Expects a frame of tightly packed Y, U and V planes; at 1280 by 720, U starts at 921600 and V at
// 1152000. A mark that does not fit wholly inside is refused, with the frame unchanged.
bool RyWaterMarkHRTC::blendInto(uint8_t *frame, int W, int H, int x, int y)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pixels.empty() || !frame || x < 0 || y < 0 || W <= 0 || H <= 0 || x + m_width > W || y + m_height > H)
        return false;
    const int w = m_width, h = m_height;
    const size_t area = static_cast<size_t>(w) * h;
    const uint8_t *Y = m_pixels.data();
    const uint8_t *U = Y + area;
    const uint8_t *V = Y + area * 5 / 4;
    const uint8_t *A = Y + area * 3 / 2;
    const size_t frameArea = static_cast<size_t>(W) * H;
    uint8_t *fY = frame;
    uint8_t *fU = frame + frameArea;
    uint8_t *fV = frame + frameArea * 5 / 4;
    for (int i = 0; i < h; ++i) {
        const int fr = y + i;
        uint8_t *yRow = fY + static_cast<size_t>(fr) * W + x;
        const uint8_t *mRow = Y + static_cast<size_t>(i) * w;
        const uint8_t *aRow = A + static_cast<size_t>(i) * w;
        for (int j = 0; j < w; ++j)
            yRow[j] = blend(yRow[j], mRow[j], aRow[j]);
        // Two luma rows share one chroma row, so chroma is blended on even frame rows only. With y
        // = 3 the mark's row 0 is skipped, and its row 1 falls on frame row 4.
        if (fr % 2)
            continue;
        const size_t fRow = static_cast<size_t>(fr / 2) * (W / 2);
        const size_t mC = static_cast<size_t>(i / 2) * (w / 2);
        // Starts on an even frame column: for x = 5, j begins at 1, which is frame column 6,
        // chroma column 3, and the mark's chroma column 0.
        for (int j = (x % 2); j < w; j += 2) {
            const size_t fi = fRow + (x + j) / 2;
            const size_t mi = mC + j / 2;
            fU[fi] = blend(fU[fi], U[mi], aRow[j]);
            fV[fi] = blend(fV[fi], V[mi], aRow[j]);
        }
    }
    return true;
}

bool RyWaterMarkHRTC::hasSource() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_source != nullptr;
}

int RyWaterMarkHRTC::sourceWidth() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_source ? m_source->width : 0;
}

int RyWaterMarkHRTC::sourceHeight() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_source ? m_source->height : 0;
}

// The converted mark's width, which differs from sourceWidth() after scaling or rounding to even.
int RyWaterMarkHRTC::width() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_width;
}

int RyWaterMarkHRTC::height() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_height;
}

// Returns a copy, so a later load() or scaling does not disturb the caller's data.
std::vector<uint8_t> RyWaterMarkHRTC::pixels() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pixels;
}

void toLiveVideoFrame(const huawei::rtc::HRTCVideoFrame &frame, RyLiveVideoFrame *out, bool auxStream)
{
    if (!out)
        return;
    out->pixelFormat = 1;
    out->bufferType = 1;
    // The auxiliary stream is 2; otherwise the shorter side decides, so 640 by 360 gives 1 and
    // 1280 by 720 gives 0.
    out->streamType = auxStream ? 2 : (std::min(frame.width, frame.height) <= 360 ? 1 : 0);
    // Just the pointer is passed on, so the record is usable no longer than the frame's own data.
    out->data = reinterpret_cast<char *>(frame.data);
    out->textureId = 0;
    out->length = static_cast<uint32_t>(frame.length);
    out->width = static_cast<uint32_t>(frame.width);
    out->height = static_cast<uint32_t>(frame.height);
    out->timestamp = 0;
}

} // namespace RYL
