// The thumb-up area: clicks, the batched report, the badge and the floating
// pictures, with the picture item they are drawn with.
#include "widgets/AImageItem.h"
#include "interactions/APraiseCountWidget.h"
#include "interactions/APraiseEffectWidget.h"
#include "interactions/ARandomImageWidget.h"

#include <lattice/AnimationButton.h>

#include <QGraphicsItemAnimation>
#include <QGraphicsScene>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

// Tests the thumb-up area from the click to the report, then its badge, its floating pictures and
// the picture item one by one. A click raises the badge, sends up a picture and adds to a pending
// sum, which a timer later reports in one signal. The reported sums must add up to what the badge
// shows. The strip's tests follow the animation path and check that finished or abandoned
// animations leave nothing behind.
TEST(APraiseEffectWidget, QuickClicksAreReportedOnceAsTheBadgeRose)
{
    APraiseEffectWidget area;
    // Gives the ten clicks time to fall into one batch; with an interval of 0 the report would
    // come at the next turn of the event loop.
    area.setPraiseInterval(200);
    area.show();
    QSignalSpy reported(&area, &APraiseEffectWidget::sigPraiseCountAdd);
    AnimationButton *button = area.countWidget()->button();
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());

    // The rise per click is not fixed, so only the range for ten clicks is checked, which fits 1
    // to 10 for each. The exact value read here is then compared with the badge and the report.
    const int rise = area.countWidget()->count();
    EXPECT_GE(rise, 10);
    EXPECT_LE(rise, 100);
    EXPECT_EQ(area.countWidget()->badgeText(), QString::number(rise));
    EXPECT_EQ(area.imageWidget()->scene()->items().size(), 10);
    ASSERT_TRUE(testsupport::waitForSignal(reported, 2000));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).toInt(), rise);
    EXPECT_EQ(area.pendingSum(), 0);

    // A report with nothing pending says nothing.
    area.onPraiseTimeout();
    // The timeout is called by hand with a pending sum of 0, and the signal count has to stay at
    // 1.
    EXPECT_EQ(reported.size(), 1);

    // An interval of 0 reports at the next turn of the event loop.
    area.setPraiseInterval(0);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(testsupport::waitForSignal(reported, 1000));
    EXPECT_EQ(reported.size(), 2);
    // Nothing is lost or counted twice between batches: the two reports together make up the
    // badge's count.
    EXPECT_EQ(reported.at(0).at(0).toInt() + reported.at(1).at(0).toInt(), area.countWidget()->count());
}

TEST(APraiseCountWidget, BadgeOnlyGrowsAndStopsAtItsCap)
{
    struct Step
    {
        enum { Add, Set } kind;
        int value;
        const char *badge;
    };
    APraiseCountWidget counter(QStringLiteral("imageDir:/interactWidget/praise/praise"));
    counter.setMaxCount(999);
    // Setting 12 after 40 changes nothing, while adding 5 gives 45. 999 equals the cap and is
    // shown without a plus; 1000 passes it and shows "999+", and a later 3 cannot bring it down.
    const Step steps[] = {{Step::Set, 40, "40"},   {Step::Set, 12, "40"},     {Step::Add, 5, "45"},
                          {Step::Set, 999, "999"}, {Step::Set, 1000, "999+"}, {Step::Set, 3, "999+"}};
    for (const Step &step : steps) {
        step.kind == Step::Add ? counter.addCount(step.value) : counter.setCount(step.value);
        EXPECT_EQ(counter.badgeText(), QString::fromLatin1(step.badge)) << step.value;
    }
}

TEST(ARandomImageWidget, PicturesComeInTurnAndRiseInsideTheStrip)
{
    ARandomImageWidget strip;
    for (int i = 0; i < 10; ++i)
        strip.addRandomAnimation();
    EXPECT_EQ(strip.pictureIndex(), 1); // the tenth picture is picture 1 again
    EXPECT_EQ(strip.lastPicturePath(), QStringLiteral("imageDir:/interactWidget/praise/1.png"));

    // The animations are found as children of the strip, one for each picture sent up.
    const auto motions = strip.findChildren<QGraphicsItemAnimation *>();
    ASSERT_EQ(motions.size(), 10);
    for (QGraphicsItemAnimation *motion : motions) {
        const auto path = motion->posList();
        ASSERT_EQ(path.size(), ARandomImageWidget::PathSteps);
        // Scene y grows downwards, so going from 185 to -184 is a rise.
        EXPECT_EQ(path.first().second.y(), 185);
        EXPECT_EQ(path.last().second.y(), -184);
        for (const auto &step : path) {
            EXPECT_GE(step.second.x(), -50);
            EXPECT_LE(step.second.x(), 50);
        }
        EXPECT_DOUBLE_EQ(motion->horizontalScaleAt(0), 0.0); // grows from nothing
        EXPECT_EQ(motion->timeLine()->duration(), ARandomImageWidget::RiseMs);
    }

    // Each picture's parts are gone about 1100 ms later.
    EXPECT_TRUE(testsupport::waitUntil([&] { return strip.scene()->items().isEmpty(); }, 4000));
    // The time lines are checked as well as the scene, since an emptied scene does not show that
    // the objects driving it were deleted.
    EXPECT_TRUE(testsupport::waitUntil([&] { return strip.findChildren<QTimeLine *>().isEmpty(); }, 2000));
}

TEST(ARandomImageWidget, GoesAwayWithPicturesInFlight)
{
    auto *strip = new ARandomImageWidget;
    strip->addRandomAnimation();
    strip->addRandomAnimation();
    // Fetched while the animation is still running, so the null check after the delete shows that
    // the strip took its time line with it.
    QPointer<QTimeLine> timeLine = strip->findChild<QTimeLine *>();
    ASSERT_FALSE(timeLine.isNull());
    delete strip;
    EXPECT_TRUE(timeLine.isNull());
    // Runs the event loop for a while, so that a leftover timer or callback would strike within
    // this test.
    QTest::qWait(ARandomImageWidget::RiseMs / 4); // nothing of the strip runs any more
}

TEST(AImageItem, IsCentredOnItsPositionInWholePixels)
{
    testsupport::TempDir dir;
    struct Case
    {
        QSize size;
        QRectF bounds;
    };
    // Half an odd size is cut to a whole pixel: 41 x 31 gives -20 and -15, not -20.5 and -15.5.
    // The size 0 x 0 stands for a picture file that does not exist, which must give an empty
    // rectangle at the origin.
    for (const Case &c :
         {Case{{40, 30}, {-20, -15, 40, 30}}, Case{{41, 31}, {-20, -15, 41, 31}}, Case{{0, 0}, {0, 0, 0, 0}}}) {
        QString path = testsupport::qstr(dir.file("picture.png"));
        if (!c.size.isEmpty()) {
            QImage image(c.size, QImage::Format_ARGB32);
            image.fill(Qt::red);
            image.save(path);
        } else {
            path = testsupport::qstr(dir.file("missing.png"));
        }
        AImageItem item(path);
        EXPECT_EQ(item.boundingRect(), c.bounds) << c.size.width();
    }
}
