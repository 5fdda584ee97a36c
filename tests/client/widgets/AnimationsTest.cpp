// Sprite-sheet, animated-PNG and picture-folder animations.
#include "widgets/APngAnimationLabel.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "widgets/SequenceFrames.h"
#include "WidgetTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

using kwowidgets::SequenceFrames;
using kwowidgets::SequenceFramesInfo;

namespace {

// Builds a description of a sheet with 10 x 10 frames, where the duration covers a whole pass and
// not one frame. The pixmap is a raw pointer: a caller whose description is refused still has to
// delete it.
SequenceFramesInfo sheetInfo(int columns, int rows, int duration, int loops)
{
    SequenceFramesInfo info;
    info.columns = columns;
    info.rows = rows;
    info.duration = duration;
    info.loopCount = loops;
    info.pixmap = widgettest::spriteSheet(columns, rows);
    return info;
}

} // namespace

TEST(SequenceFrames, OnePassStepsEveryIntervalAndEndsOnTheLastFrame)
{
    SequenceFrames frames;
    ASSERT_TRUE(frames.setFramesInfo(sheetInfo(20, 1, 1600, 1)));
    QSignalSpy finished(&frames, &SequenceFrames::signal_finished);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(frames.start());
    EXPECT_TRUE(frames.isVisible());
    // The interval is the pass divided by the frames of the grid: 1600 ms / (20 x 1) = 80 ms.
    EXPECT_EQ(frames.frameInterval(), 80);
    EXPECT_EQ(frames.sourceRect(), QRect(0, 0, 10, 10));

    // Running: a new description is refused, a second start too.
    const SequenceFramesInfo refused = sheetInfo(2, 2, 100, 1);
    EXPECT_FALSE(frames.setFramesInfo(refused));
    delete refused.pixmap; // a refused sheet stays the caller's
    EXPECT_FALSE(frames.start());

    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    // A pass takes 20 x 80 = 1600 ms and the clock started before it. The bound leaves 100 ms for
    // timers that fire a little early, yet still catches a pass that skips frames.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(frames.isRunning());
    EXPECT_EQ(frames.sourceRect(), QRect(190, 0, 10, 10)); // the twentieth frame stays
    // The refused description changed nothing: a restart plays the same sheet.
    EXPECT_TRUE(frames.start());
    EXPECT_EQ(frames.frameInterval(), 80);
    frames.stop();
}

TEST(SequenceFrames, GridFramesAreCountedRowByRowAndEndlessNeverFinishes)
{
    SequenceFrames frames;
    // The loop count of -1 asks for endless play; 60 ms over 3 x 2 frames gives the 10 ms.
    frames.setFramesInfo(sheetInfo(3, 2, 60, -1)); // 10 ms a frame
    QSignalSpy finished(&frames, &SequenceFrames::signal_finished);
    frames.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return frames.frameIndex() == 4; }, 3000));
    // Index 4 in rows of three is row 1, column 1, so the rectangle starts at (10, 10). No events
    // are handled between the wait and this check, so the timer cannot move the frame on.
    EXPECT_EQ(frames.sourceRect(), QRect(10, 10, 10, 10));
    // Three whole passes go by, so a signal sent at the end of a pass rather than at the end of
    // play would be counted below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return frames.passesDone() >= 3; }, 3000));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(frames.isRunning());
    frames.stop();
    EXPECT_FALSE(frames.isRunning());
}

TEST(SequenceFrames, StartNeedsASheetAndAGrid)
{
    SequenceFrames frames;
    EXPECT_FALSE(frames.start());
    SequenceFramesInfo info;
    // The second refusal has a sheet but no columns, so the grid alone is what stops the start.
    info.columns = 0;
    info.pixmap = widgettest::spriteSheet(1, 1);
    frames.setFramesInfo(info);
    EXPECT_FALSE(frames.start());
}

TEST(SequenceFrames, HoldingTheLeftButtonRepeatsClicks)
{
    SequenceFrames frames;
    frames.show();
    QSignalSpy clicked(&frames, &SequenceFrames::signal_clicked);
    QTest::mousePress(&frames, Qt::RightButton);
    QTest::mouseRelease(&frames, Qt::RightButton);
    // The right button gives no click, neither while it is down nor when it is let go.
    EXPECT_EQ(clicked.count(), 0);

    QTest::mousePress(&frames, Qt::LeftButton);
    // Both clicks arrive while the button is still down, so they come from the repeat and not from
    // a release.
    ASSERT_TRUE(testsupport::waitUntil([&] { return clicked.count() >= 2; }, 3000));
    QTest::mouseRelease(&frames, Qt::LeftButton);
    const int afterRelease = clicked.count();
    EXPECT_GE(afterRelease, 3); // repeats plus the one at release
    // Gives a repeat that outlived the release time to show itself as an extra click.
    QTest::qWait(400);
    EXPECT_EQ(clicked.count(), afterRelease);
}

class APngAnimationLabelTest : public ::testing::Test
{
protected:
    // Qt reads animated PNGs only through a plugin, so it has to be loaded before a test opens its
    // first movie. Once for the suite is enough.
    static void SetUpTestSuite() { widgettest::loadApngPlugin(); }
    // Each test has its own fixture object and so its own folder; file names need to be unique
    // only within a test.
    testsupport::TempDir dir;
    QString file(const char *name) const { return testsupport::qstr(dir.file(name)); }
};

TEST_F(APngAnimationLabelTest, ReportsItsEndAfterFrameCountTimesLoopCount)
{
    ASSERT_TRUE(widgettest::writeApng(file("two-plays.png"), 3, 2));
    APngAnimationLabel label(file("two-plays.png"));
    EXPECT_EQ(label.size(), QSize(24, 12));
    ASSERT_EQ(label.movie()->format(), QByteArray("apng"));
    EXPECT_EQ(label.frameCount(), 3);
    EXPECT_EQ(label.loopCount(), 2);
    EXPECT_EQ(label.state(), QMovie::NotRunning);

    QSignalSpy frames(label.movie(), &QMovie::frameChanged);
    // Both spies are connected before the start, so that the first frame of the first play is
    // counted too.
    QSignalSpy finished(&label, &APngAnimationLabel::movieFinished);
    label.start();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    // Three frames played twice make six changes; the label finishes after the last of them and
    // not after the first play.
    EXPECT_EQ(frames.count(), 6);
    EXPECT_EQ(label.state(), QMovie::NotRunning);
    // Time for a third play or a second end signal to appear, which the two counts below would
    // catch.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(frames.count(), 6);
}

TEST_F(APngAnimationLabelTest, EndlessMovieNeverFinishes)
{
    // A play count of 0 in the file means endless, and the label reports it as -1.
    ASSERT_TRUE(widgettest::writeApng(file("endless.png"), 3, 0, 10));
    APngAnimationLabel label(file("endless.png"));
    EXPECT_EQ(label.loopCount(), -1);
    QSignalSpy frames(label.movie(), &QMovie::frameChanged);
    QSignalSpy finished(&label, &APngAnimationLabel::movieFinished);
    label.start();
    // Twelve changes are four rounds of three frames, so the movie has passed its last frame
    // several times without reporting an end.
    ASSERT_TRUE(testsupport::waitUntil([&] { return frames.count() >= 12; }, 5000));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(label.state(), QMovie::Running);
    label.stop();
}

TEST_F(APngAnimationLabelTest, NewFileKeepsTheCountOfFramesSeen)
{
    ASSERT_TRUE(widgettest::writeApng(file("a.png"), 3, 1, 10));
    ASSERT_TRUE(widgettest::writeApng(file("b.png"), 4, 1, 10));
    APngAnimationLabel label(file("a.png"));
    // Stepping by hand moves the tally without starting the movie, so the test does not depend on
    // timing.
    label.jumpToNextFrame();
    label.jumpToNextFrame();
    const int seen = label.framesSeen();
    EXPECT_GT(seen, 0);
    label.setMovieFile(file("b.png"));
    EXPECT_EQ(label.frameCount(), 4);
    // The new file replaces the frame count, 3 by 4, but the tally goes on from where the first
    // file left it.
    EXPECT_EQ(label.framesSeen(), seen);
}

TEST_F(APngAnimationLabelTest, ClicksAndPresses)
{
    ASSERT_TRUE(widgettest::writeApng(file("c.png"), 2, 1));
    QWidget parent;
    // The parent owns the label and deletes it when the test ends.
    auto *label = new APngAnimationLabel(file("c.png"), &parent);
    parent.show();
    QSignalSpy clicked(label, &APngAnimationLabel::labelClicked);
    QSignalSpy pressed(label, &APngAnimationLabel::labelPressed);

    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);

    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    // Still the one press of the left click: the right button is not reported.
    EXPECT_EQ(pressed.count(), 1);

    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(100, 100)); // outside
    // A click needs the release inside the label as well, so this press adds none to the one
    // counted before.
    EXPECT_EQ(clicked.count(), 1);

    // A disabled label is not clicked.
    label->setEnabled(false);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
}

class PicturesAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testsupport::qstr(dir.file("pictures"));
        QDir().mkpath(folder);
        for (int i = 0; i < 3; ++i) {
            // The widths differ, 20, 21 and 22, so a size taken from the folder tells which
            // picture it came from.
            QImage image(QSize(20 + i, 10), QImage::Format_ARGB32);
            image.fill(widgettest::frameColor(i));
            image.save(QString("%1/%2.png").arg(folder).arg(i));
        }
    }
    // Each picture is filled with one colour, so a single pixel is enough to tell which one is
    // shown, scaled or not.
    QColor shownColor(const ASequenceFramePicturesAnimation &a) const
    {
        return a.currentPixmap().toImage().pixelColor(1, 1);
    }
    testsupport::TempDir dir;
    QString folder;
};

TEST_F(PicturesAnimationTest, ForwardPassShowsEachPictureThenFinishes)
{
    ASequenceFramePicturesAnimation animation;
    EXPECT_FALSE(animation.start()); // nothing to show yet
    ASSERT_TRUE(animation.setSequenceFrameAnimation(folder, 10, 4, QSize(40, 30)));
    EXPECT_EQ(animation.pictureCount(), 3);
    EXPECT_EQ(animation.size(), QSize(40, 30));
    EXPECT_EQ(animation.currentPixmap().size(), QSize(40, 30));
    EXPECT_EQ(shownColor(animation), widgettest::frameColor(0));

    QSignalSpy finished(&animation, &ASequenceFramePicturesAnimation::finished);
    QVector<QColor> shown;
    ASSERT_TRUE(animation.start());
    // The steps are made by calling the timer's slot directly. No event loop runs meanwhile, so
    // the animation's own timer cannot add a step.
    animation.onTimeout();
    shown << shownColor(animation);
    animation.onTimeout();
    shown << shownColor(animation);
    EXPECT_EQ(finished.count(), 0);
    // Picture 0 was shown by the setup and the first two steps showed 1 and 2. The third step
    // finds no further picture: it ends the pass and puts the index back to 0.
    animation.onTimeout();
    EXPECT_EQ(shown, (QVector<QColor>{widgettest::frameColor(1), widgettest::frameColor(2)}));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(animation.currentIndex(), 0);
    EXPECT_FALSE(animation.isRunning());
}

TEST_F(PicturesAnimationTest, BackwardPassAndTimerDrivenPlay)
{
    ASequenceFramePicturesAnimation animation;
    ASSERT_TRUE(animation.setSequenceFrameAnimation(folder, 10, 0, QSize()));
    EXPECT_EQ(animation.wantedSize(), QSize(20, 10)); // the first picture's own size
    animation.setPlayDirection(1);
    // Choosing direction 1 moves the index to the last picture at once, 3 - 1 = 2, before any
    // start.
    EXPECT_EQ(animation.currentIndex(), 2);
    animation.setPlayDirection(7);
    // An unknown direction is ignored and the one set before stays.
    EXPECT_EQ(animation.playDirection(), 1);

    QSignalSpy finished(&animation, &ASequenceFramePicturesAnimation::finished);
    ASSERT_TRUE(animation.start());
    ASSERT_TRUE(testsupport::waitForSignal(finished, 3000));
    EXPECT_EQ(shownColor(animation), widgettest::frameColor(0));
    // After a backward pass the index is already back at its starting point, while picture 0 is
    // still the one on screen.
    EXPECT_EQ(animation.currentIndex(), 2);
}

TEST_F(PicturesAnimationTest, BadFoldersAndSizesChangeNothing)
{
    ASequenceFramePicturesAnimation animation;
    EXPECT_FALSE(animation.setSequenceFrameAnimation(folder + "/missing", 10, 0, QSize()));
    const QString empty = testsupport::qstr(dir.file("empty"));
    QDir().mkpath(empty);
    EXPECT_FALSE(animation.setSequenceFrameAnimation(empty, 10, 0, QSize()));
    // As long as no folder has been accepted the count is -1, not 0.
    EXPECT_EQ(animation.pictureCount(), -1);

    ASSERT_TRUE(animation.setSequenceFrameAnimation(folder, 10, 0, QSize(40, 30)));
    animation.setScaled(QSize(0, 50));
    // A size with a zero side is ignored as a whole; the valid height of 50 is not taken over
    // either.
    EXPECT_EQ(animation.size(), QSize(40, 30));
    animation.setScaled(QSize(60, 50));
    EXPECT_EQ(animation.size(), QSize(60, 50));
    // The picture on show is scaled along with the widget, without waiting for the next step.
    EXPECT_EQ(animation.currentPixmap().size(), QSize(60, 50));
}
