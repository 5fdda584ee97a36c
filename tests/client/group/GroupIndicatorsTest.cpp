// The curtain's opening and closing sequence, the vanishing circle, the
// microphone strip and the like icon with its hearts.
#include "group/AnimationGraphicsLabel.h"
#include "group/CurtainWidget.h"
#include "group/LikeAnimation.h"
#include "group/MicrophoneWidget.h"
#include "widgets/RoundedApnganimationLabel.h"

#include "widgets/APngAnimationLabel.h"

#include <QtTestHelpers.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMovie>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// These tests drive the curtain, the spot, the microphone strip and the like icon mostly without
// waiting for real time. Movie ends are faked by invoking movieFinished, the vanishing is jumped
// to its last moment, and frame timers are stepped by calling their slot. Signal spies and
// accessors then show the state each step left. The fixture adds the program folder to Qt's
// library path before each test, so that plug-ins are also looked for there when a widget loads a
// picture.
class GroupIndicatorsTest : public ::testing::Test
{
protected:
    void SetUp() override { QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR)); }
};

// Plays a rounded animation to its end through its own timer slot.
void playToEnd(RoundedApnganimationLabel *label)
{
    // The loop ends once the slot has stopped the timer. The bound of frameCount() + 1 calls, 21
    // for a movie of 20 frames, keeps the test from hanging if the timer is never stopped.
    for (int i = 0; i <= label->movie()->frameCount() && label->frameTimer()->isActive(); ++i)
        label->animationTimerTimeout();
}

TEST_F(GroupIndicatorsTest, CurtainCountsDownVanishesOpensAndCloses)
{
    CurtainWidget curtain;
    curtain.show();
    ASSERT_EQ(curtain.size(), QSize(480, 360)); // the curtain picture's own size
    QSignalSpy countdown(&curtain, &CurtainWidget::countdownFinished);
    QSignalSpy opened(&curtain, &CurtainWidget::openCurtainFinished);
    QSignalSpy closed(&curtain, &CurtainWidget::closeCurtainFinished);
    EXPECT_EQ(curtain.stack()->currentIndex(), 0);
    EXPECT_TRUE(curtain.curtainTitle()->isVisible());
    EXPECT_EQ(curtain.circle()->size(), QSize(136, 136));

    // State 2 starts nothing on a fresh curtain: the first page stays and the countdown remains
    // hidden.
    curtain.setCurtainState(2);
    EXPECT_EQ(curtain.stack()->currentIndex(), 0);
    EXPECT_FALSE(curtain.countdown()->isVisible());

    curtain.setCurtainState(0);
    EXPECT_FALSE(curtain.curtainTitle()->isVisible());
    EXPECT_TRUE(curtain.countdown()->isVisible());
    EXPECT_EQ(curtain.countdown()->state(), QMovie::Running);

    // The countdown's end (its own signal) starts the vanishing circle.
    ASSERT_TRUE(QMetaObject::invokeMethod(curtain.countdown(), "movieFinished"));
    EXPECT_FALSE(curtain.countdown()->isVisible());
    EXPECT_TRUE(curtain.circle()->isVisible());
    QPropertyAnimation *vanish = curtain.vanishAnimation();
    EXPECT_EQ(vanish->state(), QAbstractAnimation::Running);
    // The key frames are squares around the centre of the 480 x 360 curtain, (240, 180). A side of
    // 136 therefore starts at 240 - 68 = 172 and 180 - 68 = 112; the square grows to 160 and 260
    // and then shrinks to nothing at the centre.
    EXPECT_EQ(vanish->keyValueAt(0).toRect(), QRect(172, 112, 136, 136));
    EXPECT_EQ(vanish->keyValueAt(0.13).toRect(), QRect(160, 100, 160, 160));
    EXPECT_EQ(vanish->keyValueAt(0.86).toRect(), QRect(110, 50, 260, 260));
    EXPECT_EQ(vanish->keyValueAt(1).toRect(), QRect(240, 180, 0, 0));

    // A resize while it vanishes moves the key frames to the new centre.
    curtain.resize(600, 400);
    // The centre of 600 x 400 is (300, 200), so the first square starts at 300 - 68 = 232 and 200
    // - 68 = 132. The running animation must pick this up without a restart.
    EXPECT_EQ(vanish->keyValueAt(0).toRect(), QRect(232, 132, 136, 136));
    EXPECT_EQ(vanish->keyValueAt(1).toRect(), QRect(300, 200, 0, 0));

    // Setting an animation to its total duration stops it and emits finished() within the call, so
    // the checks below need no event loop.
    vanish->setCurrentTime(vanish->totalDuration());
    ASSERT_EQ(countdown.count(), 1);
    EXPECT_FALSE(curtain.circle()->isVisible());
    EXPECT_EQ(curtain.stack()->currentIndex(), 1);
    EXPECT_TRUE(curtain.openingAnimation()->frameTimer()->isActive());
    EXPECT_EQ(curtain.openingAnimation()->frameTimer()->interval(), 50);
    EXPECT_EQ(curtain.openingAnimation()->cornerRadius(), 20);

    // playToEnd does nothing on a stopped timer, so the active timer checked above is a
    // precondition here. The opened curtain stays on page 1 until another state is set.
    playToEnd(curtain.openingAnimation());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(curtain.stack()->currentIndex(), 1);

    curtain.setCurtainState(1);
    EXPECT_EQ(curtain.stack()->currentIndex(), 2);
    playToEnd(curtain.closingAnimation());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(curtain.closingAnimation()->frameTimer()->isActive());

    // A reset brings back the first page and the title, the same state a new curtain starts in.
    curtain.resetCurtain();
    EXPECT_EQ(curtain.stack()->currentIndex(), 0);
    EXPECT_TRUE(curtain.curtainTitle()->isVisible());
}

TEST_F(GroupIndicatorsTest, ResetStopsACountdownUnderWay)
{
    // On the heap because the test itself deletes the curtain in the middle of a run.
    auto *curtain = new CurtainWidget;
    curtain->show();
    QSignalSpy countdown(curtain, &CurtainWidget::countdownFinished);
    curtain->setCurtainState(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(curtain->countdown(), "movieFinished"));
    curtain->resetCurtain();
    EXPECT_EQ(curtain->vanishAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(curtain->circle()->isVisible());
    // QAbstractAnimation does not emit finished() when stopped before its end, so a reset must not
    // be reported as a finished countdown.
    EXPECT_EQ(countdown.count(), 0);
    // Deleted while the countdown movie runs: nothing fires afterwards.
    curtain->setCurtainState(0);
    delete curtain;
    // Delivers whatever is still queued; a call into the deleted curtain would surface here.
    QCoreApplication::processEvents();
}

TEST_F(GroupIndicatorsTest, TheSpotFollowsItsSquare)
{
    AnimationGraphicsLabel spot;
    EXPECT_EQ(spot.radius(), 10);
    spot.setRadius(62);
    // The square is 2.2 radii wide: 62 * 2.2 = 136.4, which becomes 136.
    EXPECT_EQ(spot.size(), QSize(136, 136));
    // Qt holds back the resize event of a hidden widget, so the spot has to be shown before the
    // resize for the radius to follow at once.
    spot.show();
    spot.resize(221, 221); // radius = (int)(221 / 2.2)
    EXPECT_EQ(spot.radius(), 100);
    // The disc is two radii wide, 200, and centred in the square: (221 - 200) / 2 = 10.
    EXPECT_EQ(spot.disc()->geometry(), QRect(10, 10, 200, 200));
    spot.setColor(QStringLiteral("rgba(255, 255, 255, 0.3)"));
    EXPECT_TRUE(spot.disc()->styleSheet().contains(QStringLiteral("stop:0 rgba(255, 255, 255, 0.3)")));
}

TEST_F(GroupIndicatorsTest, MicrophoneStripShowsItsPagesBottomCentred)
{
    MicrophoneWidget strip;
    strip.show();
    EXPECT_EQ(strip.size(), QSize(998, 165));
    // 27 + 138 = 165, so the background rests on the strip's lower edge with 27 pixels free above
    // it.
    EXPECT_EQ(strip.background()->geometry(), QRect(0, 27, 998, 138));
    EXPECT_EQ(strip.movie()->state(), QMovie::NotRunning);
    // Page and movie are controlled separately: setState picks the page, and the movie runs only
    // after startMovie.
    strip.setState(0);
    strip.startMovie();
    EXPECT_EQ(strip.movie()->state(), QMovie::Running);
    EXPECT_EQ(strip.talkingPage()->pos(), QPoint((998 - 160) / 2, 0));
    // The muted page shows even while the movie runs; the caller stops it.
    strip.setState(1);
    EXPECT_EQ(strip.stack()->currentWidget(), strip.mutedPage());
    // Integer division: 803 / 2 gives 401.
    EXPECT_EQ(strip.mutedPage()->pos(), QPoint((998 - 195) / 2, 0));
    EXPECT_EQ(strip.movie()->state(), QMovie::Running);
    strip.stopMovie();
    EXPECT_EQ(strip.movie()->state(), QMovie::NotRunning);
}

TEST_F(GroupIndicatorsTest, LikeIconShowsForTwoSecondsAndPlayRestartsThePeriod)
{
    QWidget tile;
    tile.resize(200, 200);
    // isVisible() is true for a child only when its parents are shown as well.
    tile.show();
    auto *like = new LikeAnimation(&tile);
    like->hide();
    like->play();
    EXPECT_TRUE(like->isVisible());
    EXPECT_TRUE(like->timer().isActive());
    EXPECT_EQ(like->timer().interval(), 2000);
    // Lets more than 300 ms of the 2000 pass. Only then does a remaining time above 1800 after the
    // second play() prove that the period began anew.
    ASSERT_TRUE(testsupport::waitUntil([&] { return like->timer().remainingTime() < 1700; }, 2000));
    like->play();
    EXPECT_GT(like->timer().remainingTime(), 1800);
    // Invoking the signal bypasses the timer's own event, which would stop a single-shot timer.
    // The inactive timer below is therefore the work of the connected slot.
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer *>(&like->timer()), "timeout"));
    EXPECT_FALSE(like->isVisible());
    EXPECT_FALSE(like->timer().isActive());
}

TEST_F(GroupIndicatorsTest, HeartsFadeInSixSteps)
{
    LikeAnimation like;
    struct Step
    {
        int step;
        qreal h1, h2, h3;
        int next;
    };
    // Each row holds the step to run, the opacity of hearts 1 to 3 after it, and the step that
    // follows. Row {4, 0, 1, 1, 5}: step 4 puts out heart 1, leaves the other two lit and moves on
    // to 5. After step 6 all are out and the step returns to 0.
    const Step steps[] = {{1, 1, 0, 0, 2}, {2, 1, 1, 0, 3}, {3, 1, 1, 1, 4},
                          {4, 0, 1, 1, 5}, {5, 0, 0, 1, 6}, {6, 0, 0, 0, 0}};
    for (const Step &s : steps) {
        like.setStep(s.step);
        like.heartTimeout();
        EXPECT_EQ(like.heartOpacity(1), s.h1) << s.step;
        EXPECT_EQ(like.heartOpacity(2), s.h2) << s.step;
        EXPECT_EQ(like.heartOpacity(3), s.h3) << s.step;
        EXPECT_EQ(like.step(), s.next) << s.step;
    }
    // Values on either side of 1 to 6 end the animation. play() comes first in each round so that
    // the icon is visible and its timer running; otherwise the last two checks would hold without
    // heartTimeout doing anything.
    for (int other : {0, 7}) {
        like.play();
        like.setStep(other);
        like.heartTimeout();
        EXPECT_EQ(like.step(), 0);
        EXPECT_FALSE(like.timer().isActive());
        EXPECT_FALSE(like.isVisible());
    }
}

} // namespace
