/*
 * Feeds hand-made I420 frames to a video tile, through the bound member's signal or straight into
 * the tile's slot, and reads the outcome back from the frame size, the tile's buffer and snapshots
 * in a temporary folder. The slot runs within the emit, so each result can be checked on the next
 * line without an event loop. Binding and copying come first, then colour conversion at several
 * sizes, then the rounded outline and the style sheet of the default frame.
 */
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/RoundMask.h"
#include "lesson/VideoUser.h"

#include "TempDir.h"

#include <QFile>
#include <QFrame>
#include <QImage>
#include <QJsonObject>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One I420 frame of a single colour.
std::vector<uchar> solidFrame(uint w, uint h, uchar y, uchar u, uchar v)
{
    // The buffer starts as all luma, then the two chroma planes behind it are overwritten, U
    // before V. Half sizes round down, so 16x8 takes 128 + 32 + 32 = 192 bytes and 641x481 takes
    // 308321 + 2 * 76800 = 461921.
    std::vector<uchar> frame(size_t(w) * h + 2 * size_t(w / 2) * (h / 2), y);
    std::fill(frame.begin() + w * h, frame.begin() + w * h + (w / 2) * (h / 2), u);
    std::fill(frame.begin() + w * h + (w / 2) * (h / 2), frame.end(), v);
    return frame;
}

std::unique_ptr<VideoUser> member(const char *id)
{
    return std::make_unique<VideoUser>(QJsonObject{{"id", id}, {"type", "teacher"}});
}

QString tempPath(testsupport::TempDir &dir, const char *name)
{
    return QString::fromStdString(dir.file(name));
}

} // namespace

TEST(KWOOpenGLWidget, FollowsItsMemberAndKeepsItsOwnCopyOfEachFrame)
{
    testsupport::TempDir dir;
    KWOOpenGLWidget tile;
    tile.resize(64, 48);
    EXPECT_FALSE(tile.defaultFrame()->isHidden());
    EXPECT_EQ(tile.defaultFrame()->objectName(), "m_DefaultFrame");
    EXPECT_FALSE(tile.saveImage(tempPath(dir, "none.png")));
    EXPECT_FALSE(QFile::exists(tempPath(dir, "none.png")));

    auto first = member("tav_t_1");
    auto second = member("tav_t_2");
    tile.setVideoUser(first.get());
    {
        // The bridge's buffer goes away right after the frame: the tile still
        // shows and saves that frame (pure red).
        std::vector<uchar> red = solidFrame(16, 8, 76, 85, 255);
        emit first->signalReceiveVideoData(red.data(), 16, 8);
        // Zeroed I420 data converts to a green with red 0, so a tile that kept only the pointer
        // would fail the red check below.
        std::fill(red.begin(), red.end(), 0);
    }
    EXPECT_TRUE(tile.defaultFrame()->isHidden());
    EXPECT_EQ(tile.frameSize(), QSize(16, 8));
    ASSERT_TRUE(tile.saveImage(tempPath(dir, "red.png")));
    // Y 76 and V 255 give a red of about 76 + 1.402 * 127 = 254; the limit leaves room for
    // rounding.
    EXPECT_GT(qRed(QImage(tempPath(dir, "red.png")).pixel(3, 3)), 240);

    // A null picture changes nothing; a refused size neither.
    emit first->signalReceiveVideoData(nullptr, 16, 8);
    // Only 16 bytes stand behind these calls, so the oversized frame must be refused before its
    // data is read. At 1x1 the chroma planes have no sample at all, since 1 / 2 is 0.
    std::vector<uchar> huge(16);
    emit first->signalReceiveVideoData(huge.data(), KWOOpenGLWidget::MaxFrameSide + 1, 2);
    emit first->signalReceiveVideoData(huge.data(), 1, 1);
    EXPECT_EQ(tile.frameSize(), QSize(16, 8));

    // Another member: the last picture stays until its first frame, and the
    // earlier member reaches the tile no more.
    tile.setVideoUser(second.get());
    EXPECT_TRUE(tile.defaultFrame()->isHidden());
    std::vector<uchar> small = solidFrame(4, 4, 0, 128, 128);
    emit first->signalReceiveVideoData(small.data(), 4, 4);
    EXPECT_EQ(tile.frameSize(), QSize(16, 8));
    emit second->signalReceiveVideoData(small.data(), 4, 4);
    EXPECT_EQ(tile.frameSize(), QSize(4, 4));

    // The member going away while bound leaves a working tile.
    second.reset();
    // The bound member has just been destroyed, so rebinding must not reach through the old
    // pointer.
    tile.setVideoUser(first.get());
    // This only covers the picture: hasFrame stays true, unlike after unbinding.
    tile.showDefaultFrame();
    EXPECT_FALSE(tile.defaultFrame()->isHidden());
    EXPECT_TRUE(tile.hasFrame());

    // Unbinding shows the default frame and forgets the picture.
    tile.setVideoUser(nullptr);
    EXPECT_EQ(tile.videoUser(), nullptr);
    EXPECT_FALSE(tile.hasFrame());
    EXPECT_FALSE(tile.saveImage(tempPath(dir, "after.png")));
    EXPECT_FALSE(QFile::exists(tempPath(dir, "after.png")));
    tile.grab();
}

TEST(KWOOpenGLWidget, EachFrameLandsWholeInTheTilesOwnBufferWhateverSizeCameBefore)
{
    // The tile reuses its buffer between frames: growing, shrinking and odd
    // sizes must still leave exactly the new frame's planes in it.
    KWOOpenGLWidget tile;
    auto user = member("tav_t_1");
    tile.setVideoUser(user.get());
    // These need 192, 345600, 24, 461921 and twice 345600 bytes. The last pair repeats a size, so
    // a new frame without a change of size is covered too.
    const QSize sizes[] = {{16, 8}, {640, 360}, {4, 4}, {641, 481}, {640, 360}, {640, 360}};
    uchar seed = 1;
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const uint w = uint(size.width());
        const uint h = uint(size.height());
        std::vector<uchar> frame(size_t(w) * h + 2 * size_t(w / 2) * (h / 2));
        // 31 is odd, so the bytes run through all 256 values before repeating, and the seed shifts
        // the pattern for each frame. Stale or misplaced bytes therefore show, even between the
        // two equal sizes at the end.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uchar(i * 31 + seed);
        ++seed;
        emit user->signalReceiveVideoData(frame.data(), w, h);
        ASSERT_EQ(tile.frameSize(), size);
        ASSERT_NE(tile.frameData(), nullptr);
        EXPECT_NE(tile.frameData(), frame.data());
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), tile.frameData()));
    }
    tile.setVideoUser(nullptr);
    EXPECT_EQ(tile.frameData(), nullptr);
}

TEST(KWOOpenGLWidget, SnapshotsClampEveryChannelAndFitEachFrameSize)
{
    testsupport::TempDir dir;
    KWOOpenGLWidget tile;
    const struct
    {
        const char *name;
        uint w, h;
        uchar y, u, v;
        // Full-range conversion cut to 0..255. For 255, 255, 255 red is 255 + 178, held at 255,
        // and green is 255 - 134.4 = 120.6, kept as 120. For zeros red falls below 0 and is held
        // there, while green is 135.
        QRgb rgb;
    } cases[] = {
        {"all high", 8, 6, 255, 255, 255, qRgb(255, 120, 255)},
        {"all low", 8, 6, 0, 0, 0, qRgb(0, 135, 0)},
        {"grey", 8, 6, 128, 128, 128, qRgb(128, 128, 128)},
        // Larger, then smaller again: the buffer grows and is reused.
        {"odd size", 641, 481, 200, 128, 128, qRgb(200, 200, 200)},
        {"smaller after larger", 6, 4, 10, 128, 128, qRgb(10, 10, 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uchar> frame = solidFrame(c.w, c.h, c.y, c.u, c.v);
        tile.slotReceiveVideoData(frame.data(), c.w, c.h);
        const QString path = tempPath(dir, "shot.png");
        ASSERT_TRUE(tile.saveImage(path));
        const QImage image(path);
        // The snapshot keeps an odd size in full. At 641 wide the last column, 640, halves to 320,
        // while the chroma columns end at 319, so the conversion has to cope with that edge.
        ASSERT_EQ(image.size(), QSize(int(c.w), int(c.h)));
        // Corners, the odd last row and column included.
        for (const QPoint p : {QPoint(0, 0), QPoint(int(c.w) - 1, int(c.h) - 1)}) {
            EXPECT_EQ(qRed(image.pixel(p)), qRed(c.rgb));
            EXPECT_EQ(qGreen(image.pixel(p)), qGreen(c.rgb));
            EXPECT_EQ(qBlue(image.pixel(p)), qBlue(c.rgb));
        }
    }
}

// The tile's own mask needs its GL surface: see VideoTileXvfbTest.cpp. The
// layouts' helper makes the same outline for any widget.
TEST(KWOOpenGLWidget, RoundsItsCornersAndStylesItsDefaultFrame)
{
    const struct
    {
        const char *name;
        double radius;
        bool all;
        bool topLeftIn, bottomLeftIn, bottomRightIn;
    } masks[] = {
        {"no radius", 0, false, true, true, true},
        {"all corners", 8, true, false, false, false},
        {"top corners", 8, false, false, true, true},
    };
    for (const auto &m : masks) {
        SCOPED_TRACE(m.name);
        QWidget plain;
        plain.resize(100, 60);
        setRoundMask(&plain, int(m.radius), m.all);
        // Without a radius the widget has no mask, and an empty mask means the whole widget shows;
        // the full rectangle stands in for it.
        const QRegion shape = plain.mask().isEmpty() ? QRegion(plain.rect()) : plain.mask();
        EXPECT_EQ(shape.contains(QPoint(0, 0)), m.topLeftIn);
        EXPECT_EQ(shape.contains(QPoint(0, 59)), m.bottomLeftIn);
        EXPECT_EQ(shape.contains(QPoint(99, 59)), m.bottomRightIn);
        EXPECT_TRUE(shape.contains(QPoint(50, 30)));
        EXPECT_TRUE(shape.contains(QPoint(50, 0)));
    }

    KWOOpenGLWidget tile;
    tile.setDefaultFrameStyle("imageDir:/a.png", "#123456", true);
    EXPECT_EQ(tile.defaultFrame()->styleSheet(), "QWidget#m_DefaultFrame{background:black;}");
    tile.setDefaultFrameStyle("imageDir:/a.png", "#123456", false);
    EXPECT_EQ(tile.defaultFrame()->styleSheet(),
              "QWidget#m_DefaultFrame{background-image: url(imageDir:/a.png);background-repeat:no-repeat;"
              "border-top: 1px solid #E6E6E6;border-right: 1px solid #E6E6E6;"
              "background-position:center center;background-color: #123456;}");
    // The style is set again after the radius, so the sheet checked is one built with the radius
    // known.
    tile.setRadius(10.5, false);
    tile.setDefaultFrameStyle("imageDir:/a.png", "#123456", false);
    EXPECT_TRUE(
        tile.defaultFrame()->styleSheet().contains("border-top-left-radius:10.5;border-top-right-radius:10.5;"));
    EXPECT_FALSE(tile.defaultFrame()->isHidden());
}
