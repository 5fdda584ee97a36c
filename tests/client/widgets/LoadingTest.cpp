// The loading badge, the loading page and the loading pill.
#include "widgets/ALoadingPage.h"
#include "widgets/ALoadingWidget.h"
#include "widgets/APngAnimationLabel.h"
#include "widgets/Loading.h"
#include "widgets/SequenceFrames.h"
#include "widgets/SequenceFramesMain.h"
#include "WidgetTestSupport.h"

#include <trellis/AImageButton.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"

using kwowidgets::Loading;
using kwowidgets::SequenceFramesMain;

// Drives the loading indicators on real timers and reads their state back through accessors. The
// badge embeds a sprite player that steps through the columns of a sheet, so its tests wait for
// given frame numbers instead of sleeping for a fixed time. The page and the pill are started and
// stopped directly, and the page also reports its button clicks by signals. The wait limits are
// several times the expected delay or at least longer than one full loop.
TEST(Loading, BadgeRunsTheSpriteInAFormOf180By70)
{
    Loading badge;
    EXPECT_EQ(badge.objectName(), "Loading");
    EXPECT_EQ(badge.size(), QSize(180, 70));
    EXPECT_EQ(badge.mainWidget()->geometry(), QRect(10, 10, 160, 50));
    EXPECT_EQ(badge.label()->text(), "加载中...");
    SequenceFramesMain *frames = badge.frames();
    EXPECT_EQ(frames->size(), QSize(30, 30));
    EXPECT_EQ(frames->pos(), QPoint(25, 10));
    EXPECT_EQ(frames->frameInterval(), 80);
    EXPECT_EQ(frames->frameSize(), QSize(60, 60)); // one frame of the 20 x 1 sheet
    EXPECT_TRUE(frames->isRunning());
    EXPECT_EQ(frames->currentFrame(), 0);

    // The sheet loops: frame 19, then frame 0 again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return frames->currentFrame() == 19; }, 5000));
    EXPECT_EQ(frames->sourceRect(), QRect(19 * 60, 0, 60, 60));
    // One loop takes 20 * 80 = 1600 ms, and only one step is left here, so 2000 ms is ample.
    ASSERT_TRUE(testsupport::waitUntil([&] { return frames->currentFrame() == 0; }, 2000));
    EXPECT_TRUE(frames->isRunning());

    // Frames cannot be changed while running.
    frames->setFrames(":/images/frames/loading.png", 4, 1, 400, false);
    EXPECT_EQ(frames->frameInterval(), 80);
}

TEST(Loading, LongerTextWidensTheBadge)
{
    Loading badge;
    badge.setText("加载中");
    const int before = badge.width();
    const int labelBefore = badge.label()->width();
    badge.setText("正在努力加载课程资料");
    EXPECT_EQ(badge.width() - before, badge.label()->width() - labelBefore);
    // The badge is the label's width plus a constant 123 px, so a label of 100 would make it 223
    // wide. The height does not depend on the text.
    EXPECT_EQ(badge.width(), badge.label()->width() + 123);
    EXPECT_EQ(badge.height(), 70);
    EXPECT_EQ(badge.mainWidget()->size(), badge.size() - QSize(20, 20));
    EXPECT_EQ(badge.label()->pos(), QPoint(65, 10));
}

TEST(Loading, SpriteWithoutLoopStopsOnItsLastFrame)
{
    SequenceFramesMain frames;
    frames.setFrames(":/images/frames/loading.png", 5, 1, 100, false);
    // The duration covers the whole sheet, so one frame lasts 100 / 5 = 20 ms.
    EXPECT_EQ(frames.frameInterval(), 20);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !frames.isRunning(); }, 3000));
    // The player rests on the last index, 5 - 1, and does not go back to frame 0.
    EXPECT_EQ(frames.currentFrame(), 4);
}

// A sheet that fails to load gives an empty frame size, but the timer still starts, so isRunning()
// says nothing about whether a picture is there.
TEST(Loading, UnreadableSheetShowsNothingButKeepsTicking)
{
    SequenceFramesMain frames;
    frames.setFrames(":/no/such/sheet.png", 4, 1, 40, true);
    EXPECT_EQ(frames.frameSize(), QSize(0, 0));
    EXPECT_TRUE(frames.isRunning());
}

class ALoadingPageTest : public ::testing::Test
{
protected:
    // Runs once before the tests of this suite, so the image plug-in is in place before a page
    // creates its animated progress label.
    static void SetUpTestSuite() { widgettest::loadApngPlugin(); }
};

TEST_F(ALoadingPageTest, CloseButtonSetsTheUserClosedFlag)
{
    ALoadingPage page;
    page.resize(800, 600);
    page.show();
    EXPECT_FALSE(page.userClosed());
    EXPECT_TRUE(page.closeButton()->isVisible());
    EXPECT_FALSE(page.refreshButton()->isVisible());
    EXPECT_FALSE(page.textLabel()->isVisible());
    // Showing the page is enough to have the animation running; startLoading() has not been called
    // yet.
    EXPECT_EQ(page.progress()->state(), QMovie::Running);
    EXPECT_EQ(page.progress()->size(), QSize(320, 24));

    QSignalSpy closed(&page, &ALoadingPage::sigCloseButtonClicked);
    QTest::mouseClick(page.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    // The click only sets the flag and sends the signal. The page stays open, which is why its
    // other controls can become visible below.
    EXPECT_TRUE(page.userClosed());

    page.setControlsVisible(true);
    EXPECT_TRUE(page.refreshButton()->isVisible());
    EXPECT_TRUE(page.textLabel()->isVisible());
    QSignalSpy refresh(&page, &ALoadingPage::sigRefreshButtonClicked);
    QTest::mouseClick(page.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(refresh.count(), 1);

    page.setControlsVisible(false);
    EXPECT_FALSE(page.closeButton()->isVisible());
    // Hiding the controls takes the close button away too, but does not reset the flag.
    EXPECT_TRUE(page.userClosed());

    page.stopLoading();
    EXPECT_EQ(page.progress()->state(), QMovie::NotRunning);
    page.startLoading();
    EXPECT_EQ(page.progress()->state(), QMovie::Running);
}

TEST(ALoadingWidget, SpriteRunsBetweenStartAndStop)
{
    ALoadingWidget pill;
    pill.stopLoading(); // harmless before a start
    EXPECT_FALSE(pill.sprite()->isRunning());
    pill.startLoading();
    // Starts are not counted: after two of them a single stopLoading() is enough.
    pill.startLoading();
    EXPECT_TRUE(pill.sprite()->isRunning());
    EXPECT_EQ(pill.sprite()->frameInterval(), 80);
    EXPECT_EQ(pill.textLabel()->text(), "加载中...");
    ASSERT_TRUE(testsupport::waitUntil([&] { return pill.sprite()->frameIndex() >= 2; }, 3000));
    pill.stopLoading();
    EXPECT_FALSE(pill.sprite()->isRunning());
}
