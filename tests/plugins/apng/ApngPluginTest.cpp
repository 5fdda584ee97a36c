// The "apng" image format as Qt's readers see it once the plug-in is loaded
// from the program folder.
#include "apng/ApngDecoder.h"
#include "apng/ApngWriter.h"
#include "apng/PngCrc.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMovie>
#include <QSignalSpy>
#include <QtEndian>

#include <cstring>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

using apng::ApngFrame;
using apng::ApngWriter;

namespace {

QImage filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray threeFrames(int plays)
{
    QVector<ApngFrame> frames;
    for (const QColor &c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        ApngFrame frame;
        frame.image = filled(QSize(16, 8), c);
        frame.delayNum = 1;
        frame.delayDen = 50; // 20 ms
        frames.append(frame);
    }
    return ApngWriter::write(QSize(16, 8), frames, plays);
}

class ApngPluginTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QCoreApplication::addLibraryPath(KWO_PROGRAM_DIR); }
};

} // namespace

TEST_F(ApngPluginTest, FormatIsOffered)
{
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("apng"));
}

TEST_F(ApngPluginTest, MovieReadsFramesLoopsAndDelays)
{
    testsupport::TempDir dir;
    const QString path = testsupport::qstr(dir.write("three.png", threeFrames(2).toStdString()));
    QMovie movie(path, "apng");
    ASSERT_TRUE(movie.isValid());
    EXPECT_EQ(movie.frameCount(), 3);
    // Two plays: one repetition after the first, as Qt counts loops.
    EXPECT_EQ(movie.loopCount(), 1);

    QImageReader reader(path, "apng");
    EXPECT_TRUE(reader.supportsAnimation());
    EXPECT_EQ(reader.size(), QSize(16, 8));
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
    for (const QColor &color : expected) {
        const QImage frame = reader.read();
        ASSERT_FALSE(frame.isNull()) << qPrintable(reader.errorString());
        EXPECT_EQ(frame.pixelColor(3, 3), color);
        EXPECT_EQ(reader.nextImageDelay(), 20);
    }
    EXPECT_FALSE(reader.canRead());
    EXPECT_TRUE(reader.read().isNull());
}

TEST_F(ApngPluginTest, EndlessAnimationReportsMinusOne)
{
    QByteArray data = threeFrames(0);
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "apng");
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), -1);
}

TEST_F(ApngPluginTest, MoviePlaysAsManyTimesAsTheFileSays)
{
    testsupport::TempDir dir;
    for (int plays : {1, 2}) {
        SCOPED_TRACE(plays);
        const QString path = testsupport::qstr(dir.write("plays.png", threeFrames(plays).toStdString()));
        QMovie movie(path, "apng");
        QSignalSpy frames(&movie, &QMovie::frameChanged);
        QSignalSpy finished(&movie, &QMovie::finished);
        movie.start();
        ASSERT_TRUE(finished.count() > 0 || testsupport::waitForSignal(finished, 5000));
        EXPECT_EQ(frames.count(), 3 * plays);
    }
}

TEST_F(ApngPluginTest, ZeroDelaysWaitTheShortestDelay)
{
    QVector<ApngFrame> frames(2);
    for (ApngFrame &frame : frames) {
        frame.image = filled(QSize(4, 4), Qt::red);
        frame.delayNum = 0;
    }
    QByteArray data = ApngWriter::write(QSize(4, 4), frames, 0);
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "apng");
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(reader.read().isNull());
        EXPECT_EQ(reader.nextImageDelay(), 20);
    }
}

// The login button's spinner is a real animation.
TEST_F(ApngPluginTest, LoginSpinnerAnimates)
{
    const QString path = QString::fromUtf8(KWO_SOURCE_DIR) + QStringLiteral("/libs/login/images/login/loading.apng");
    QMovie movie(path, "apng");
    ASSERT_TRUE(movie.isValid());
    EXPECT_GE(movie.frameCount(), 8);
    EXPECT_EQ(movie.loopCount(), -1);
    ASSERT_TRUE(movie.jumpToFrame(0));
    const QImage first = movie.currentImage();
    ASSERT_TRUE(movie.jumpToFrame(movie.frameCount() / 2));
    EXPECT_NE(movie.currentImage(), first);
    // The file's own delay: the movie's next delay is that less the time the
    // frame took to read, which a slow machine may take whole.
    QImageReader reader(path, "apng");
    ASSERT_FALSE(reader.read().isNull());
    EXPECT_GE(reader.nextImageDelay(), 20);
}

TEST_F(ApngPluginTest, PlainPngIsStillReadByQtAndAsOneFrame)
{
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(filled(QSize(4, 4), Qt::yellow).save(&out, "PNG"));

    QBuffer in(&png);
    QImageReader reader(&in, "apng");
    EXPECT_EQ(reader.imageCount(), 1);
    EXPECT_EQ(reader.loopCount(), 0);
    EXPECT_EQ(reader.read().pixelColor(1, 1), QColor(Qt::yellow));

    // Without the format name, plain PNG stays with Qt's own reader.
    QBuffer again(&png);
    QImageReader plain(&again);
    EXPECT_EQ(plain.format(), QByteArray("png"));
}

TEST_F(ApngPluginTest, BrokenFileIsAnErrorNotACrash)
{
    QByteArray data = threeFrames(1);
    data[data.size() / 2] = char(data[data.size() / 2] ^ 0x5A);
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "apng");
    EXPECT_TRUE(reader.read().isNull());
    QBuffer movieBuffer(&data); // a movie does not own its device
    QMovie movie(&movieBuffer, "apng");
    EXPECT_EQ(movie.frameCount(), 0);
}

// A reader knows the picture's size and frames from its chunks; a frame
// whose image data does not unpack fails only when it is read, after the
// frames before it.
TEST_F(ApngPluginTest, AFrameThatDoesNotUnpackFailsWhenItIsRead)
{
    QByteArray data = threeFrames(1);
    const int at = data.indexOf("fdAT", data.indexOf("fdAT") + 1) - 4;
    ASSERT_GT(at, 0);
    const int length = int(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(data.constData() + at)));
    for (int i = at + 12; i < at + 8 + length; ++i)
        data[i] = 'x';
    qToBigEndian<quint32>(apng::pngCrc32(data.constData() + at + 4, length + 4),
                          reinterpret_cast<uchar *>(data.data() + at + 8 + length));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "apng");
    EXPECT_EQ(reader.size(), QSize(16, 8));
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.read().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(reader.read().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(reader.read().isNull());
}

namespace {

// A device that hands out at most a few bytes per read, as a socket does.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(const QByteArray &data)
        : m_data(data)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(qMin<qint64>(maxSize, 7), m_data.size() - m_pos);
        if (n <= 0)
            return -1;
        memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

} // namespace

// The file is read piece by piece up to its end, whatever the device hands
// out per read, and one byte beyond the size bound is refused.
TEST_F(ApngPluginTest, FileIsReadWholeInPiecesAndRefusedBeyondTheBound)
{
    TrickleDevice trickle(threeFrames(1));
    QImageReader reader(&trickle, "apng");
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_FALSE(reader.read().isNull());

    QByteArray large = threeFrames(1);
    large.append(QByteArray(int(apng::ApngDecoder::MaxFileBytes) + 1 - large.size(), '\0'));
    QBuffer buffer(&large);
    QImageReader tooLarge(&buffer, "apng");
    EXPECT_EQ(tooLarge.imageCount(), 0);
    EXPECT_TRUE(tooLarge.read().isNull());
    // Exactly at the bound the trailing bytes after IEND are ignored.
    large.chop(1);
    QBuffer atBound(&large);
    QImageReader fits(&atBound, "apng");
    EXPECT_EQ(fits.imageCount(), 3);
}
