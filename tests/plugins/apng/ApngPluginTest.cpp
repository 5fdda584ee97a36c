// The "apng" image format as Qt's readers see it once the plug-in is loaded
// from the program folder.
#include "ApngWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMovie>
#include <QSignalSpy>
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
        frame.delayDen = 50;   // 20 ms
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
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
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
    QMovie movie(QStringLiteral(KWO_SOURCE_DIR "/libs/login/images/login/loading.apng"), "apng");
    ASSERT_TRUE(movie.isValid());
    EXPECT_GE(movie.frameCount(), 8);
    EXPECT_EQ(movie.loopCount(), -1);
    ASSERT_TRUE(movie.jumpToFrame(0));
    const QImage first = movie.currentImage();
    ASSERT_TRUE(movie.jumpToFrame(movie.frameCount() / 2));
    EXPECT_NE(movie.currentImage(), first);
    EXPECT_GE(movie.nextFrameDelay(), 20);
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
