// The watermark keeper: decoding, conversion to planes, blending, and the
// frame record handed to render callbacks.

#include "HrtcTestSupport.h"

#include "rylivertc/RyWaterMarkHRTC.h"

#include <fstream>

namespace hrtctest {
namespace {

using RYL::RyWaterMarkHRTC;

// One instance is shared by the tests, so a picture stays in it from one test to the next; each
// test that uses it loads or converts its own first.
RyWaterMarkHRTC &keeper()
{
    return RyWaterMarkHRTC::getInstance();
}

// A frame of W x H whose Y plane is `y` throughout and chroma 128.
std::vector<uint8_t> frame(int W, int H, uint8_t y)
{
    // Three planes: W * H bytes of Y, then a quarter of that for U and for V. For 16 x 8 that is
    // 128 + 32 + 32 = 192 bytes.
    std::vector<uint8_t> f(static_cast<size_t>(W) * H * 3 / 2, 128);
    std::fill(f.begin(), f.begin() + W * H, y);
    return f;
}

TEST(HrtcWaterMark, OddPicturesAreStretchedToEvenSizes)
{
    testsupport::TempDir dir;
    const std::string png = dir.path() + "/odd.png";
    ASSERT_NO_FATAL_FAILURE(writePng(png, 101, 51, 10, 20, 30, 255));
    ASSERT_TRUE(keeper().load(png.c_str()));
    EXPECT_EQ(keeper().width(), 102);
    EXPECT_EQ(keeper().height(), 52);
    EXPECT_EQ(keeper().sourceWidth(), 101);
    EXPECT_EQ(keeper().sourceHeight(), 51);

    const std::string jpeg = dir.path() + "/grey.jpg";
    ASSERT_NO_FATAL_FAILURE(writeJpeg(jpeg, 40, 20, 128));
    ASSERT_TRUE(keeper().load(jpeg.c_str()));
    EXPECT_EQ(keeper().width(), 40);
    // The alpha bytes follow the planes: 800 of Y and 200 each of U and V put the first one at
    // 1200.
    EXPECT_EQ(keeper().pixels()[40 * 20 * 3 / 2], 255) << "a JPEG is opaque";

    // A missing or foreign file drops the source and keeps the planes.
    const std::string text = dir.path() + "/note.png";
    std::ofstream(text) << "not a picture";
    for (const std::string &path : {dir.path() + "/missing.png", text}) {
        EXPECT_FALSE(keeper().load(path.c_str()));
        EXPECT_FALSE(keeper().hasSource());
        EXPECT_EQ(keeper().width(), 40);
        EXPECT_FALSE(keeper().scaleSourceTo(20, 10));
    }
}

TEST(HrtcWaterMark, BlendsByOpacityAndOnlyInsideTheFrame)
{
    struct Case
    {
        uint8_t grey; // watermark colour; 215 gives Y 200, 98 gives Y 100
        uint8_t alpha;
        uint8_t frameY;
        uint8_t expected;
    } cases[] = {{98, 255, 200, 100}, {98, 0, 200, 200}, {215, 128, 100, 150}};
    // In the last case alpha 128 of 255 is about half: 200 * 0.502 + 100 * 0.498 gives 150.
    for (const Case &c : cases) {
        RYL::RyHrtcBitmap bitmap;
        bitmap.width = 4;
        bitmap.height = 2;
        bitmap.pixels.assign(4 * 2 * 4, c.grey);
        for (size_t i = 3; i < bitmap.pixels.size(); i += 4)
            bitmap.pixels[i] = c.alpha;
        ASSERT_TRUE(keeper().convert(bitmap));
        auto f = frame(16, 8, c.frameY);
        ASSERT_TRUE(keeper().blendInto(f.data(), 16, 8, 12, 6));
        // The 4 x 2 mark at (12, 6) covers columns 12 to 15 and rows 6 and 7, so it ends exactly
        // at the frame's last pixel. Row 5 is just above it.
        EXPECT_EQ(f[7 * 16 + 15], c.expected) << int(c.grey) << "/" << int(c.alpha);
        EXPECT_EQ(f[5 * 16 + 15], c.frameY);
        // One pixel past either edge: nothing drawn.
        auto g = frame(16, 8, c.frameY);
        // 13 + 4 = 17 passes the width of 16, and 7 + 2 = 9 the height of 8. The mark is refused
        // whole, not clipped.
        EXPECT_FALSE(keeper().blendInto(g.data(), 16, 8, 13, 6));
        EXPECT_FALSE(keeper().blendInto(g.data(), 16, 8, 12, 7));
        EXPECT_FALSE(keeper().blendInto(g.data(), 16, 8, -1, 0));
        EXPECT_EQ(g, frame(16, 8, c.frameY));
    }
}

TEST(HrtcWaterMark, OddColumnsBlendChromaWhereTheFrameColumnIsEven)
{
    RYL::RyHrtcBitmap bitmap;
    bitmap.width = 4;
    bitmap.height = 2;
    bitmap.pixels.assign(4 * 2 * 4, 0); // black, opaque: U and V 128 + blue/red terms
    for (size_t i = 3; i < bitmap.pixels.size(); i += 4)
        bitmap.pixels[i] = 255;
    for (int c = 0; c < 4; ++c)
        bitmap.pixels[c * 4] = 255; // blue on the first row
    ASSERT_TRUE(keeper().convert(bitmap));
    std::vector<uint8_t> f(8 * 4 * 3 / 2, 0);
    // At x = 1 the mark covers frame columns 1 to 4. Chroma is blended at the even ones, 2 and 4,
    // which are U[1] and U[2]; column 0 stays as it was.
    ASSERT_TRUE(keeper().blendInto(f.data(), 8, 4, 1, 0));
    const uint8_t *U = f.data() + 32;
    const auto planes = keeper().pixels();
    const uint8_t markU = planes[8];
    EXPECT_EQ(U[0], 0) << "frame column 0 is outside";
    EXPECT_EQ(U[1], markU) << "frame column 2 takes the watermark's column 0";
    EXPECT_EQ(U[2], markU);
}

TEST(HrtcWaterMark, FrameRecordsNameTheirStreamBySize)
{
    huawei::rtc::HRTCVideoFrame vendor;
    uint8_t byte = 0;
    // Only one byte is behind the pointer, so the conversion may pass the pointer on but must not
    // read the pixels.
    vendor.data = &byte;
    struct Case
    {
        int w, h;
        bool aux;
        int streamType;
    } cases[] = {{640, 360, false, 1}, {1280, 720, false, 0}, {360, 640, false, 1}, {320, 180, true, 2}};
    // Without aux the size decides: 640 x 360 gives 1 either way up, and 1280 x 720 gives 0. With
    // aux it is 2.
    for (const Case &c : cases) {
        vendor.width = c.w;
        vendor.height = c.h;
        vendor.length = c.w * c.h * 3 / 2;
        RYL::RyLiveVideoFrame out;
        RYL::toLiveVideoFrame(vendor, &out, c.aux);
        EXPECT_EQ(out.streamType, c.streamType) << c.w << "x" << c.h;
        EXPECT_EQ(out.pixelFormat, 1);
        EXPECT_EQ(out.width, static_cast<uint32_t>(c.w));
        EXPECT_EQ(out.length, static_cast<uint32_t>(vendor.length));
        EXPECT_EQ(out.data, reinterpret_cast<char *>(&byte));
    }
}

} // namespace
} // namespace hrtctest
