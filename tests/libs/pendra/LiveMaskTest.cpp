// The loading mask: its panels and texts per status, and the frame
// animation of its loading panel.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "pendra/LiveMask.h"
#include "QtTestHelpers.h"
#include "pendra/SequenceFrames.h"

using pendra::LiveMask;
using pendra::SequenceFrames;
using testsupport::waitUntil;

namespace {

// The name must belong to a child of the mask: a wrong one fails the test with that name, but the
// null still goes back to callers that use it straight away.
QWidget *part(LiveMask &mask, const char *name)
{
    auto *widget = mask.findChild<QWidget *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Reads isHidden, which reports a widget's own hide flag, where isVisible would also be false
// whenever the mask itself is not on screen. The result follows the order of the names in the
// loop, so expected lists must keep that order too.
QStringList shownPanels(LiveMask &mask)
{
    QStringList shown;
    for (const char *name : {"loading", "lb_load_failed", "btn_load_failed_retry", "lb_un_network", "lb_live_ended"})
        if (!part(mask, name)->isHidden())
            shown << QString::fromLatin1(name);
    return shown;
}

TEST(LiveMaskTest, EachStatusShowsItsPanel)
{
    LiveMask mask;
    EXPECT_TRUE(shownPanels(mask).isEmpty());
    EXPECT_EQ(qobject_cast<QLabel *>(part(mask, "lb_loading_text"))->text(), QStringLiteral("加载中..."));
    EXPECT_EQ(qobject_cast<QLabel *>(part(mask, "lb_load_failed"))->text(), QStringLiteral("加载失败"));
    EXPECT_EQ(qobject_cast<QPushButton *>(part(mask, "btn_load_failed_retry"))->text(), QStringLiteral("重试"));
    EXPECT_EQ(qobject_cast<QLabel *>(part(mask, "lb_un_network"))->text(),
              QStringLiteral("网络未连接，请检查网络设置"));
    EXPECT_EQ(qobject_cast<QLabel *>(part(mask, "lb_live_ended"))->text(), QStringLiteral("直播已结束"));
    EXPECT_TRUE(testsupport::labelsShowingMarkup(&mask).isEmpty());

    const struct
    {
        int status;
        QStringList panels;
    } cases[] = {
        {1, {"loading"}},
        {2, {"lb_load_failed", "btn_load_failed_retry"}},
        {3, {"lb_un_network"}},
        {4, {"lb_live_ended"}},
    };
    for (const auto &c : cases) {
        // Hidden again before each case, so that the check below proves SetStatus itself brings
        // the mask up and does not just find it left over from the case before.
        mask.hide();
        mask.SetStatus(c.status);
        EXPECT_FALSE(mask.isHidden()) << c.status;
        EXPECT_EQ(shownPanels(mask), c.panels) << c.status;
        EXPECT_EQ(mask.frames()->isRunning(), c.status == 1) << c.status;
    }
    mask.SetStatus(0);
    EXPECT_TRUE(mask.isHidden());
    EXPECT_TRUE(shownPanels(mask).isEmpty());
}

// Status 7 clears the panels and stops the frames but leaves the mask's own visibility alone: it
// stays up after status 1 and stays hidden after status 0.
TEST(LiveMaskTest, AnUnknownStatusHidesThePanelsAndKeepsTheMaskAsItWas)
{
    LiveMask mask;
    mask.SetStatus(1);
    mask.SetStatus(7);
    EXPECT_FALSE(mask.isHidden());
    EXPECT_TRUE(shownPanels(mask).isEmpty());
    EXPECT_FALSE(mask.frames()->isRunning());
    mask.SetStatus(0);
    mask.SetStatus(7);
    EXPECT_TRUE(mask.isHidden());
}

TEST(LiveMaskTest, LoadingTwiceRestartsTheAnimationAtItsFirstFrame)
{
    LiveMask mask;
    mask.SetStatus(1);
    EXPECT_EQ(mask.frames()->frameInterval(), 80);
    EXPECT_EQ(mask.frames()->size(), QSize(20, 20));
    EXPECT_EQ(mask.frames()->sourceRect(), QRect(0, 0, 30, 30)) << "the sprite's 30 × 30 frames";
    // The animation has to leave frame 0 first, or the restart below could not be told from no
    // restart. At 80 ms a frame, index 2 comes after about 160 ms, and its source rectangle then
    // starts at x = 60.
    ASSERT_TRUE(waitUntil([&] { return mask.frames()->frameIndex() >= 2; }, 5000));
    EXPECT_EQ(mask.frames()->sourceRect().x(), 30 * mask.frames()->frameIndex());
    mask.SetStatus(1);
    // Read straight after SetStatus with no events handled in between, so no timer tick can have
    // moved the index on.
    EXPECT_EQ(mask.frames()->frameIndex(), 0);
    EXPECT_TRUE(mask.frames()->isRunning());
}

TEST(LiveMaskTest, RetryButtonIsReported)
{
    LiveMask mask;
    QSignalSpy retry(&mask, &LiveMask::signal_loading_failed_retry);
    mask.SetStatus(2);
    qobject_cast<QPushButton *>(part(mask, "btn_load_failed_retry"))->click();
    EXPECT_EQ(retry.count(), 1);
}

TEST(SequenceFramesTest, AnAnimationWithoutLoopStopsOnItsLastFrame)
{
    SequenceFrames frames;
    ASSERT_TRUE(frames.Start(QString::fromLatin1(LiveMask::kLoadingSprite), 20, 1, 100, false));
    EXPECT_FALSE(frames.Start(QString::fromLatin1(LiveMask::kLoadingSprite), 20, 1, 100, false))
        << "a running animation is not started again";
    // Started on its own, the widget takes the sprite frame's 30 × 30, while inside the mask it
    // measures 20 × 20.
    EXPECT_EQ(frames.size(), QSize(30, 30));
    ASSERT_TRUE(waitUntil([&] { return !frames.isRunning(); }, 5000));
    // Indexes count from 0, so the last of 20 frames is 19 and its left edge lies at 19 × 30 =
    // 570.
    EXPECT_EQ(frames.frameIndex(), 19);
    EXPECT_EQ(frames.sourceRect(), QRect(570, 0, 30, 30));
}

} // namespace
