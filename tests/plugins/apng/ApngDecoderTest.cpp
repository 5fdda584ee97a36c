// Chunk checks and frame composition of the animated PNG decoder.
#include "apng/ApngDecoder.h"
#include "apng/ApngWriter.h"
#include "apng/PngCrc.h"

#include <QtEndian>
#include <QVector>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using apng::ApngDecoder;
using apng::ApngFrame;
using apng::ApngWriter;

namespace {

QImage filledImage(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

ApngFrame frame(const QImage &image, QPoint offset = {}, int dispose = 0, int blend = 0)
{
    ApngFrame f;
    f.image = image;
    f.offset = offset;
    f.dispose = dispose;
    f.blend = blend;
    return f;
}

// Byte offset of the n-th chunk of the given type, or -1.
int chunkOffset(const QByteArray &png, const char *type, int n = 0)
{
    int pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(png.constData() + pos));
        if (png.mid(pos + 4, 4) == type && n-- == 0)
            return pos;
        pos += 12 + int(length);
    }
    return -1;
}

// Rewrites a chunk's CRC after its body was edited.
void fixCrc(QByteArray &png, int offset)
{
    const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(png.constData() + offset));
    const quint32 crc = apng::pngCrc32(png.constData() + offset + 4, int(length) + 4);
    qToBigEndian<quint32>(crc, reinterpret_cast<uchar *>(png.data() + offset + 8 + length));
}

void setBe32(QByteArray &png, int at, quint32 value)
{
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(png.data() + at));
}

QByteArray chunk(const char *type, const QByteArray &body)
{
    QByteArray out(4, '\0');
    setBe32(out, 0, quint32(body.size()));
    out.append(type, 4);
    out.append(body);
    out.append(4, '\0');
    fixCrc(out, 0);
    return out;
}

// A file made of the given chunks after the signature.
QByteArray pngOf(const QVector<QByteArray> &chunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const QByteArray &c : chunks)
        png.append(c);
    return png;
}

QByteArray ihdr(quint32 width, quint32 height, char depth, char colour)
{
    QByteArray body(13, '\0');
    setBe32(body, 0, width);
    setBe32(body, 4, height);
    body[8] = depth;
    body[9] = colour;
    return chunk("IHDR", body);
}

// Image data of an all-zero picture: small to send, large to unpack.
QByteArray zeroImageData(quint32 width, quint32 height, int bitsPerPixel)
{
    const qint64 row = 1 + (qint64(width) * bitsPerPixel + 7) / 8;
    const QByteArray compressed = qCompress(QByteArray(int(row * height), '\0'), 9);
    return chunk("IDAT", compressed.mid(4)); // qCompress puts the length first
}

struct MessageCounter
{
    static inline int libpng = 0;
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (message.contains(QLatin1String("libpng")))
            ++libpng;
    }
};

} // namespace

TEST(ApngDecoder, ComposesBlendAndDisposeOperations)
{
    const QSize canvas(10, 10);
    const QImage halfRed = [] {
        QImage image = filledImage(QSize(4, 4), QColor(255, 0, 0, 128));
        return image;
    }();
    const QVector<ApngFrame> frames = {
        frame(filledImage(canvas, Qt::blue)),                           // 0: base, dispose none
        frame(filledImage(QSize(4, 4), Qt::green), QPoint(2, 2), 2, 0), // 1: source, back to previous
        frame(halfRed, QPoint(2, 2), 1, 1),                             // 2: over blue, then cleared
        frame(filledImage(QSize(2, 2), Qt::white), QPoint(8, 8), 0, 1), // 3: over the cleared area's neighbour
    };
    ApngDecoder decoder;
    ASSERT_TRUE(decoder.decode(ApngWriter::write(canvas, frames, 3))) << qPrintable(decoder.errorString());
    ASSERT_EQ(decoder.frames().size(), 4);
    EXPECT_EQ(decoder.numPlays(), 3);

    EXPECT_EQ(decoder.frames()[1].pixelColor(3, 3), QColor(Qt::green));
    EXPECT_EQ(decoder.frames()[1].pixelColor(0, 0), QColor(Qt::blue));
    // Frame 1 went back to blue, so the half-red square blends over blue.
    const QColor blended = decoder.frames()[2].pixelColor(3, 3);
    EXPECT_NEAR(blended.red(), 128, 2);
    EXPECT_NEAR(blended.blue(), 127, 2);
    EXPECT_EQ(blended.alpha(), 255);
    // Frame 2 was disposed to transparent black.
    EXPECT_EQ(decoder.frames()[3].pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(decoder.frames()[3].pixelColor(9, 9), QColor(Qt::white));
    EXPECT_EQ(decoder.frames()[3].pixelColor(0, 0), QColor(Qt::blue));
}

// open() checks the chunks only; frames are composed as they are asked for,
// in whatever order, and come out as a whole decode makes them.
TEST(ApngDecoder, FramesAskedForOneByOneAreThoseOfTheWholeDecode)
{
    const QSize canvas(10, 10);
    const QVector<ApngFrame> frames = {
        frame(filledImage(canvas, Qt::blue)),
        frame(filledImage(QSize(4, 4), Qt::green), QPoint(2, 2), 2, 0),
        frame(filledImage(QSize(4, 4), QColor(255, 0, 0, 128)), QPoint(2, 2), 1, 1),
        frame(filledImage(QSize(2, 2), Qt::white), QPoint(8, 8), 0, 1),
    };
    const QByteArray png = ApngWriter::write(canvas, frames, 3);
    ApngDecoder whole;
    ASSERT_TRUE(whole.decode(png));

    ApngDecoder lazy;
    ASSERT_TRUE(lazy.open(png)) << qPrintable(lazy.errorString());
    EXPECT_EQ(lazy.frameCount(), 4);
    EXPECT_EQ(lazy.size(), canvas);
    EXPECT_EQ(lazy.numPlays(), 3);
    EXPECT_EQ(lazy.delays(), whole.delays());
    EXPECT_TRUE(lazy.frames().isEmpty());
    int composed = 0;
    for (int index : {2, 0, 3, 1}) {
        EXPECT_EQ(lazy.frame(index), whole.frames().at(index)) << index;
        composed = qMax(composed, index + 1);
        EXPECT_EQ(lazy.frames().size(), composed) << index;
    }
    EXPECT_TRUE(lazy.frame(4).isNull());
    EXPECT_TRUE(lazy.frame(-1).isNull());
}

// A frame whose image data does not unpack (its chunks are sound) fails
// when it is asked for; the frames before it come out.
TEST(ApngDecoder, AFrameThatDoesNotUnpackFailsWhenItIsAskedFor)
{
    const QVector<ApngFrame> frames = {frame(filledImage(QSize(6, 6), Qt::red)),
                                       frame(filledImage(QSize(6, 6), Qt::green)),
                                       frame(filledImage(QSize(6, 6), Qt::blue))};
    QByteArray png = ApngWriter::write(QSize(6, 6), frames, 0);
    const int at = chunkOffset(png, "fdAT", 1);
    const int length = int(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(png.constData() + at)));
    for (int i = at + 12; i < at + 8 + length; ++i)
        png[i] = 'x';
    fixCrc(png, at);

    ApngDecoder decoder;
    ASSERT_TRUE(decoder.open(png)) << qPrintable(decoder.errorString());
    EXPECT_EQ(decoder.frameCount(), 3);
    EXPECT_EQ(decoder.frame(0).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(decoder.frame(2).isNull());
    EXPECT_TRUE(decoder.errorString().contains("frame 2")) << qPrintable(decoder.errorString());
    EXPECT_EQ(decoder.frameCount(), 0);
    EXPECT_TRUE(decoder.frames().isEmpty());
    EXPECT_FALSE(ApngDecoder().decode(png));
}

TEST(ApngDecoder, DelaysFollowTheFractionAndAZeroDenominatorMeansHundredths)
{
    QVector<ApngFrame> frames = {frame(filledImage(QSize(2, 2), Qt::red)), frame(filledImage(QSize(2, 2), Qt::red))};
    frames[0].delayNum = 3;
    frames[0].delayDen = 0;
    frames[1].delayNum = 1;
    frames[1].delayDen = 8;
    ApngDecoder decoder;
    ASSERT_TRUE(decoder.decode(ApngWriter::write(QSize(2, 2), frames, 0)));
    EXPECT_EQ(decoder.delays(), (QVector<int>{30, 125}));
}

TEST(ApngDecoder, RejectsMalformedFiles)
{
    const QVector<ApngFrame> frames = {frame(filledImage(QSize(6, 6), Qt::red)),
                                       frame(filledImage(QSize(2, 2), Qt::green), QPoint(1, 1))};
    const QByteArray good = ApngWriter::write(QSize(6, 6), frames, 1);
    ASSERT_TRUE(ApngDecoder().decode(good));

    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> edit;
    };
    const std::vector<Case> cases = {
        {"not png", [](QByteArray &d) { d[1] = 'X'; }},
        {"bad crc", [](QByteArray &d) { d[chunkOffset(d, "fcTL") + 10] = char(d[chunkOffset(d, "fcTL") + 10] ^ 1); }},
        {"length past end", [](QByteArray &d) { setBe32(d, chunkOffset(d, "fdAT"), 0x7FFFFFF0); }},
        {"more frames declared",
         [](QByteArray &d) {
             const int at = chunkOffset(d, "acTL");
             setBe32(d, at + 8, 3);
             fixCrc(d, at);
         }},
        {"frame outside image",
         [](QByteArray &d) {
             const int at = chunkOffset(d, "fcTL", 1);
             setBe32(d, at + 8 + 12, 5); // x offset 5 + width 2 > 6
             fixCrc(d, at);
         }},
        {"sequence out of order",
         [](QByteArray &d) {
             const int at = chunkOffset(d, "fdAT");
             setBe32(d, at + 8, 7);
             fixCrc(d, at);
         }},
        {"huge canvas",
         [](QByteArray &d) {
             const int at = chunkOffset(d, "IHDR");
             setBe32(d, at + 8, 100000);
             fixCrc(d, at);
         }},
        {"no IEND", [](QByteArray &d) { d.chop(12); }},
    };
    for (const Case &c : cases) {
        QByteArray data = good;
        c.edit(data);
        ApngDecoder decoder;
        EXPECT_FALSE(decoder.decode(data)) << c.name;
        EXPECT_FALSE(decoder.errorString().isEmpty()) << c.name;
        EXPECT_TRUE(decoder.frames().isEmpty()) << c.name;
    }
}

TEST(ApngDecoder, EveryTruncationFailsCleanly)
{
    const QVector<ApngFrame> frames = {frame(filledImage(QSize(5, 5), Qt::red)),
                                       frame(filledImage(QSize(5, 5), Qt::blue))};
    const QByteArray good = ApngWriter::write(QSize(5, 5), frames, 1);
    for (int length = 0; length < good.size(); ++length)
        EXPECT_FALSE(ApngDecoder().decode(good.left(length))) << length;
}

// Extra chunks before the image data (profiles, texts) are read once: no
// frame's decoding parses them again (Qt's reader complains about a broken
// colour profile each time it reads one).
TEST(ApngDecoder, ExtraChunksStayOutOfTheFrames)
{
    QVector<ApngFrame> frames;
    for (int i = 0; i < 8; ++i)
        frames.append(frame(filledImage(QSize(4, 4), i % 2 ? Qt::red : Qt::blue)));
    QByteArray png = ApngWriter::write(QSize(4, 4), frames, 0);
    // A broken profile and a large private chunk: work for every reader of them.
    const QByteArray extra = chunk("iCCP", QByteArray("profile\0\0", 9) + qCompress(QByteArray(200, 'x')).mid(4))
                             + chunk("exTr", QByteArray(1 << 20, 'x'));
    png.insert(chunkOffset(png, "acTL"), extra);

    MessageCounter::libpng = 0;
    const QtMessageHandler previous = qInstallMessageHandler(MessageCounter::handler);
    ApngDecoder decoder;
    const bool ok = decoder.decode(png);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ok) << qPrintable(decoder.errorString());
    ASSERT_EQ(decoder.frames().size(), 8);
    EXPECT_EQ(decoder.frames()[7].pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(MessageCounter::libpng, 0);
}

// Everything a decode holds at once is counted before it is allocated: a
// small file announcing a huge picture is refused, not decoded into a
// gigabyte.
TEST(ApngDecoder, PicturesBeyondTheMemoryBoundAreRefusedBeforeDecoding)
{
    struct Case
    {
        const char *label;
        quint32 side;
        char depth;
        char colour;
        int bits;
        bool fits;
    };
    const std::vector<Case> cases = {
        // Unpacks to 8 MB of rows; a still picture of 256 MiB pixels.
        {"8192 square, one bit grey", 8192, 1, 0, 1, false},
        // Sixteen-bit samples: Qt's reader returns eight bytes a pixel.
        {"5000 square, 16-bit RGBA", 5000, 16, 6, 0, false},
        {"1024 square, one bit grey", 1024, 1, 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A refused picture needs no real image data: it is never decoded.
        const QByteArray data = c.bits ? zeroImageData(c.side, c.side, c.bits) : chunk("IDAT", qCompress("x").mid(4));
        const QByteArray png = pngOf({ihdr(c.side, c.side, c.depth, c.colour), data, chunk("IEND", {})});
        ApngDecoder decoder;
        EXPECT_EQ(decoder.decode(png), c.fits) << qPrintable(decoder.errorString());
        if (!c.fits) {
            EXPECT_TRUE(decoder.errorString().contains("too large")) << qPrintable(decoder.errorString());
        }
    }

    // 62 frames of 4 MiB each fit under the bound, but not with the canvas
    // and one frame's working copies.
    const quint32 side = 1024;
    QByteArray actl(8, '\0');
    setBe32(actl, 0, 62);
    QVector<QByteArray> chunks = {ihdr(side, side, 8, 6), chunk("acTL", actl)};
    quint32 sequence = 0;
    for (int i = 0; i < 62; ++i) {
        QByteArray fctl(26, '\0');
        setBe32(fctl, 0, sequence++);
        setBe32(fctl, 4, side);
        setBe32(fctl, 8, side);
        chunks.append(chunk("fcTL", fctl));
        QByteArray data(4, '\0');
        data.append(qCompress("x").mid(4));
        if (i == 0) {
            chunks.append(chunk("IDAT", data.mid(4)));
        } else {
            setBe32(data, 0, sequence++);
            chunks.append(chunk("fdAT", data));
        }
    }
    chunks.append(chunk("IEND", {}));
    ApngDecoder decoder;
    EXPECT_FALSE(decoder.decode(pngOf(chunks)));
    EXPECT_TRUE(decoder.errorString().contains("too large")) << qPrintable(decoder.errorString());
}
