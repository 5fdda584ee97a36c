// Sprite-sheet and rounded APNG frame animations: sheet geometry, refused
// values, a sheet without frames, stepping with and without loop, backwards
// play, the run-in's slowing intervals, and the rounded label's stepping,
// end and mask.
#include "widgets/RoundedApnganimationLabel.h"
#include "widgets/SequenceFrameAnimation.h"

#include "../widgets/WidgetTestSupport.h"
#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QFile>
#include <QMovie>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using widgettest::frameColor;

namespace {

// Saves a columns x rows sheet of 10 x 10 frames and returns its path.
QString saveSheet(const QString &dir, int columns, int rows, const QSize &frame = QSize(10, 10))
{
    // The helper hands over a newly made pixmap, which the smart pointer frees on return.
    std::unique_ptr<QPixmap> sheet(widgettest::spriteSheet(columns, rows, frame));
    // The name holds the grid but not the frame size, so a second sheet with the same grid in the
    // same folder overwrites the first.
    const QString path = dir + QStringLiteral("/sheet_%1x%2.png").arg(columns).arg(rows);
    EXPECT_TRUE(sheet->save(path));
    return path;
}

// The colour in the middle of what the widget draws now.
QColor shownColour(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    // The sample lies three quarters across and down: pixel (7, 7) of a 10 x 10 frame, (18, 9) of
    // a 24 x 12 one.
    return image.pixelColor(image.width() * 3 / 4, image.height() * 3 / 4);
}

class FrameAnimationTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    QString d() const { return QString::fromStdString(tmp.path()); }
};

TEST_F(FrameAnimationTest, SheetGeometryFollowsFrameSizeAndScaledSize)
{
    const QString path = saveSheet(d(), 16, 1, QSize(168, 168));
    SequenceFrameAnimation anim;
    ASSERT_TRUE(anim.setSequenceFrame(path, 168, 168, 40));
    EXPECT_EQ(anim.frameCount(), 16);
    EXPECT_EQ(anim.rows(), 1);
    EXPECT_EQ(anim.size(), QSize(168, 168));

    struct Case
    {
        int index;
        bool accepted;
        int x;
    };
    // The refused indexes come first and must leave the source rectangle as it was. 15 is the last
    // valid index of 16 frames, and the closing 3 is the frame that the scaling check below starts
    // from.
    const Case cases[] = {{16, false, 0}, {-1, false, 0}, {15, true, 15 * 168}, {3, true, 3 * 168}};
    for (const Case &c : cases) {
        const QRect before = anim.sourceRect();
        EXPECT_EQ(anim.setCurrentFrame(c.index), c.accepted) << c.index;
        EXPECT_EQ(anim.sourceRect().x(), c.accepted ? c.x : before.x()) << c.index;
    }

    EXPECT_FALSE(anim.setPlayDirection(2));
    // A refused direction leaves the default of 0.
    EXPECT_EQ(anim.playDirection(), 0);

    // The scaled size is that of the whole sheet, not of a frame: 2912 / 16 columns = 182, and 182
    // / 1 row = 182.
    anim.setScaledSize(QSize(2912, 182));
    ASSERT_TRUE(anim.start());
    EXPECT_EQ(anim.frameSize(), QSize(182, 182));
    EXPECT_EQ(anim.size(), QSize(182, 182));
    // The start keeps the frame chosen before, so frame 3 now begins at 3 x 182 = 546 instead of 3
    // x 168 = 504.
    EXPECT_EQ(anim.sourceRect(), QRect(3 * 182, 0, 182, 182));
    anim.stop();
}

TEST_F(FrameAnimationTest, RefusedSetupChangesNothing)
{
    const QString path = saveSheet(d(), 4, 2);
    SequenceFrameAnimation anim;
    ASSERT_TRUE(anim.setSequenceFrame(path, 10, 10, 30));
    struct Case
    {
        QString path;
        int w, h, interval;
    };
    // Each case spoils one argument of a setup that is otherwise accepted, so the refusal can come
    // only from that argument.
    const Case cases[] = {
        {QString(), 10, 10, 30}, {path, 0, 10, 30}, {path, 10, 0, 30}, {path, 10, 10, 0}, {path, -5, 10, 30}};
    for (const Case &c : cases) {
        EXPECT_FALSE(anim.setSequenceFrame(c.path, c.w, c.h, c.interval));
        // The earlier 4 x 2 setup is still in force after each refusal, so no value was stored
        // before the checks were done.
        EXPECT_EQ(anim.frameCount(), 8);
        EXPECT_EQ(anim.frameSize(), QSize(10, 10));
    }
}

TEST_F(FrameAnimationTest, ASheetWithoutFramesRefusesEverythingAndDrawsNothing)
{
    // At 8 x 8 the sheet holds no whole 10 x 10 frame, so it loads but counts zero frames.
    const QString small = saveSheet(d(), 1, 1, QSize(8, 8));
    struct Case
    {
        const char *name;
        QString path;
        bool configured;
    };
    const Case cases[] = {{"never set", QString(), false},
                          {"missing file", d() + "/none.png", true},
                          {"smaller than a frame", small, true}};
    for (const Case &c : cases) {
        SequenceFrameAnimation anim;
        if (c.configured) {
            // A missing or too small sheet is not refused here: the setup returns true, and the
            // lack of frames shows in the frame count and in the refused start.
            ASSERT_TRUE(anim.setSequenceFrame(c.path, 10, 10, 20)) << c.name;
        }
        anim.setSpeedUp(true);
        EXPECT_EQ(anim.frameCount(), 0) << c.name;
        EXPECT_FALSE(anim.setCurrentFrame(0)) << c.name;
        EXPECT_FALSE(anim.start()) << c.name;
        // Both timer slots are called as if a tick had come through; without frames they must
        // neither step nor start a timer.
        anim.onTimeout();
        anim.onSpeedUp();
        EXPECT_FALSE(anim.frameTimer().isActive()) << c.name;
        EXPECT_FALSE(anim.runInTimer().isActive()) << c.name;
        const QImage shot = anim.grab().toImage();
        EXPECT_FALSE(widgettest::hasContent(shot)) << c.name;
        // The widget stays fully transparent, so whatever lies behind it shows through.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2).alpha(), 0) << c.name;
    }
}

TEST_F(FrameAnimationTest, StepsToTheEndOrWrapsWhenLooping)
{
    const QString path = saveSheet(d(), 2, 2);
    for (bool loop : {false, true}) {
        SequenceFrameAnimation anim;
        // The long interval keeps the real timer out of the way while the test steps by hand.
        ASSERT_TRUE(anim.setSequenceFrame(path, 10, 10, 1000));
        anim.setLoop(loop);
        ASSERT_TRUE(anim.start());
        EXPECT_TRUE(anim.frameTimer().isActive());
        EXPECT_EQ(shownColour(anim), frameColor(0));
        for (int i = 1; i < 4; ++i) {
            anim.onTimeout();
            EXPECT_EQ(anim.currentFrame(), i);
            EXPECT_EQ(shownColour(anim), frameColor(i)) << i;
        }
        anim.onTimeout();
        // After frames 1, 2 and 3 the fourth tick puts the index back to 0 in both cases. What
        // differs is whether the timer goes on and which frame is drawn.
        EXPECT_EQ(anim.currentFrame(), 0) << loop;
        EXPECT_EQ(anim.frameTimer().isActive(), loop);
        // Without loop the last frame stays on screen; with loop frame 0 is back.
        EXPECT_EQ(shownColour(anim), frameColor(loop ? 0 : 3)) << loop;
    }
}

TEST_F(FrameAnimationTest, DirectionOnePlaysFromTheBottomRightFrame)
{
    const QString path = saveSheet(d(), 3, 2);
    SequenceFrameAnimation anim;
    ASSERT_TRUE(anim.setSequenceFrame(path, 10, 10, 1000));
    ASSERT_TRUE(anim.setPlayDirection(1));
    ASSERT_TRUE(anim.start());
    // In a 3 x 2 sheet the bottom right frame starts at (20, 10) and is the sheet's frame 5.
    EXPECT_EQ(anim.sourceRect(), QRect(20, 10, 10, 10));
    EXPECT_EQ(shownColour(anim), frameColor(5));
    anim.onTimeout();
    EXPECT_EQ(shownColour(anim), frameColor(4));
    // Indexes count in playing order, so backwards the index 3 shows the sheet's frame 5 - 3 = 2.
    ASSERT_TRUE(anim.setCurrentFrame(3));
    EXPECT_EQ(shownColour(anim), frameColor(2));
}

TEST_F(FrameAnimationTest, RunInSlowsTenMillisecondsPerStepThenHandsOver)
{
    const QString path = saveSheet(d(), 4, 4);
    const int T = 40;
    SequenceFrameAnimation anim;
    ASSERT_TRUE(anim.setSequenceFrame(path, 10, 10, T));
    anim.setSpeedUp(true);
    ASSERT_TRUE(anim.start());
    // During the run-in its own timer does the stepping; the frame timer starts only at the
    // hand-over.
    EXPECT_FALSE(anim.frameTimer().isActive());
    ASSERT_TRUE(anim.runInTimer().isActive());
    anim.stop(); // does not end the run-in
    EXPECT_TRUE(anim.runInTimer().isActive());

    // The first wait is noted before any tick, since each tick already sets the next one.
    QList<int> intervals{anim.runInTimer().interval()};
    QList<int> frames;
    while (anim.runInTimer().isActive()) {
        anim.onSpeedUp();
        frames << anim.currentFrame();
        // The last tick stops the run-in timer, so it has no further wait to note. That leaves
        // nine waits for nine ticks.
        if (anim.runInTimer().isActive())
            intervals << anim.runInTimer().interval();
    }
    // With T = 40 the waits go from 130 ms down to 50 ms in steps of 10, and then normal stepping
    // takes over at 40 ms.
    EXPECT_EQ(intervals, (QList<int>{T + 90, T + 80, T + 70, T + 60, T + 50, T + 40, T + 30, T + 20, T + 10}));
    EXPECT_EQ(frames, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(anim.frameTimer().isActive());
    EXPECT_EQ(anim.frameTimer().interval(), T);
    // The hand-over tick advanced without showing: frame 8 is still drawn.
    EXPECT_EQ(shownColour(anim), frameColor(8));
}

TEST_F(FrameAnimationTest, RunInOnRealTimersEndsInNormalSteppingDespiteStop)
{
    const QString path = saveSheet(d(), 4, 4);
    SequenceFrameAnimation anim;
    ASSERT_TRUE(anim.setSequenceFrame(path, 10, 10, 1));
    anim.setSpeedUp(true);
    // The run-in hands over at frame 9 of 16. Without looping the rest would take seven ticks of 1
    // ms, and the frame timer could start and stop between two looks of the wait below.
    anim.setLoop(true);
    ASSERT_TRUE(anim.start());
    anim.stop();
    // The run-in waits 91, 81 and so on down to 11 ms, about 460 ms in all, well within the limit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return anim.frameTimer().isActive(); }, 5000));
    EXPECT_FALSE(anim.runInTimer().isActive());
    EXPECT_EQ(anim.frameTimer().interval(), 1);
    // A new start after the end begins a new run-in.
    anim.stop();
    // Once the run-in is over, stopping works on the frame timer, and the next start begins again
    // with the longest wait.
    ASSERT_TRUE(anim.start());
    EXPECT_TRUE(anim.runInTimer().isActive());
    EXPECT_EQ(anim.runInTimer().interval(), 1 + 90);
}

class RoundedLabelTest : public FrameAnimationTest
{
protected:
    // The plugin is loaded before each test here. The base fixture has no setup of its own, so
    // nothing is lost by not calling it.
    void SetUp() override { widgettest::loadApngPlugin(); }
};

TEST_F(RoundedLabelTest, ShowsEachFrameOnceThenFinishesOnTheLast)
{
    const QString file = d() + "/ten.png";
    ASSERT_TRUE(widgettest::writeApng(file, 10, 1, 500));
    RoundedApnganimationLabel label;
    label.setFileName(file);
    EXPECT_EQ(label.size(), QSize(24, 12));
    // The label steps at its own 50 ms, not at the 500 ms written into the file.
    EXPECT_EQ(label.frameTimer()->interval(), 50);
    label.setInterval(-1);
    // A negative interval is ignored, both in the stored value and in the timer.
    EXPECT_EQ(label.interval(), 50);
    EXPECT_EQ(label.frameTimer()->interval(), 50);

    QSignalSpy finished(&label, &RoundedApnganimationLabel::movieFinished);
    label.start();
    EXPECT_TRUE(label.frameTimer()->isActive());
    EXPECT_EQ(label.movie()->currentFrameNumber(), 0);
    for (int i = 1; i <= 9; ++i) {
        label.animationTimerTimeout();
        EXPECT_EQ(label.movie()->currentFrameNumber(), i);
        EXPECT_EQ(shownColour(label), frameColor(i)) << i;
    }
    EXPECT_EQ(finished.count(), 0);
    // Nine ticks showed frames 1 to 9. The tenth finds no further frame, so it stops the timer and
    // reports the end, and the last frame stays on screen.
    label.animationTimerTimeout();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(label.frameTimer()->isActive());
    // The frame number stays at the last valid one, 9, and does not run on to 10.
    EXPECT_EQ(label.nextFrame(), 9);
    EXPECT_EQ(shownColour(label), frameColor(9));

    // Played again on real timers (the file's own 500 ms delays are not used).
    label.setInterval(1);
    label.start();
    EXPECT_TRUE(testsupport::waitForSignal(finished, 3000));
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(label.movie()->currentFrameNumber(), 9);
}

TEST_F(RoundedLabelTest, AnUnreadableFileFinishesAtTheFirstStep)
{
    const QString file = d() + "/broken.png";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a picture");
    out.close();
    RoundedApnganimationLabel label;
    label.setFileName(file);
    QSignalSpy finished(&label, &RoundedApnganimationLabel::movieFinished);
    label.start();
    // The start itself reports nothing for a file that cannot be decoded; the first tick finds no
    // frame and ends the play.
    label.animationTimerTimeout();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(label.frameTimer()->isActive());
    label.grab(); // paints nothing and does not fail
}

TEST_F(RoundedLabelTest, ANewRadiusWaitsForTheNextMaskRebuild)
{
    const QString file = d() + "/ten.png";
    ASSERT_TRUE(widgettest::writeApng(file, 2, 1));
    RoundedApnganimationLabel label;
    label.show(); // resize events reach shown widgets at once
    label.resize(60, 60);
    label.setFileName(file);
    // Setting the file shrinks the label from 60 x 60 to the movie's 24 x 12, so this mask belongs
    // to the small size and (12, 6) is its middle.
    const QRegion first = label.mask();
    EXPECT_TRUE(first.contains(QPoint(12, 6)));
    EXPECT_FALSE(first.contains(QPoint(0, 0)));
    label.setValue(20);
    // Setting the radius only stores it; the mask in use is left alone.
    EXPECT_EQ(label.mask(), first);
    // The size really changes here, from 24 x 12 to 60 x 60, and that rebuilds the mask with the
    // stored radius of 20.
    label.resize(60, 60);
    EXPECT_TRUE(label.mask().contains(QPoint(30, 30)));
    // With radius 20 the corner's arc is centred at (20, 20). The point (3, 3) is about 24 away
    // from it and so is cut off.
    EXPECT_FALSE(label.mask().contains(QPoint(3, 3)));
    label.resize(24, 12);
    label.setValue(5);
    // The label already has the movie's size, so no resize happens: setting the file rebuilds the
    // mask by itself.
    label.setFileName(file);
    // With radius 5 the arc is centred at (5, 5), and (3, 3) is less than 3 away, so it now lies
    // inside.
    EXPECT_TRUE(label.mask().contains(QPoint(3, 3)));
}

} // namespace
