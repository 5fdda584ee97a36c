// Scattered flowers and the colour light.
#include "widgets/AColorLightWidget.h"
#include "widgets/AImageItem.h"
#include "widgets/AScatterFlowers.h"
#include "widgets/AScatterFlowersGraphics.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTimeLine>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

// The flower counts fit one flower for each 8000 square pixels: 400 x 400 gives 20, 1200 x 800
// gives 120, and 80 x 90 = 7200 is too small for one. A start sends only part of them.
TEST(AScatterFlowers, FlowerCountsFollowTheArea)
{
    struct Case
    {
        QSize size;
        int flowers;
        int perStart;
    };
    for (const Case &c : {Case{{400, 400}, 20, 7}, Case{{1200, 800}, 120, 44}, Case{{80, 90}, 0, 0}}) {
        AScatterFlowers overlay;
        overlay.resize(c.size);
        overlay.startScatterFlowers();
        EXPECT_EQ(overlay.flowerCount(), c.flowers) << c.size.width();
        EXPECT_EQ(overlay.sendCount(), c.perStart) << c.size.width();
        // Only an upper bound is checked: a start must not animate more flowers than its share.
        EXPECT_LE(overlay.animationGroup()->animationCount(), c.perStart);
        EXPECT_TRUE(overlay.isVisible());
        overlay.animationGroup()->stop();
    }
}

TEST(AScatterFlowers, FlowersFallFromAboveToBelow)
{
    // The overlay keeps its default size; the 20 flowers and the lower edge at 400 below depend on
    // it.
    AScatterFlowers overlay;
    overlay.setDuration(150);
    QSignalSpy finished(&overlay, &AScatterFlowers::finished);
    overlay.startScatterFlowers();
    const int sent = overlay.animationGroup()->animationCount();
    ASSERT_GT(sent, 0);
    for (const auto &flower : overlay.flowers()) {
        // Flowers left out of this start have no fall to check.
        if (!flower.inGroup)
            continue;
        // The fall begins above the top edge and ends at or below the bottom one, so flowers
        // neither pop up nor vanish in view.
        EXPECT_LT(flower.start.y(), 0);
        EXPECT_GE(flower.end.y(), 400);
        EXPECT_EQ(flower.animation->duration(), 150);
        EXPECT_EQ(flower.animation->keyValueAt(0).toRect(), QRect(flower.start, QSize(20, 20)));
        EXPECT_FALSE(flower.item->isFlowerHidden());
        EXPECT_GE(flower.style.size, 10);
        EXPECT_LT(flower.style.size, 20);
    }
    ASSERT_TRUE(testsupport::waitForSignal(finished, 3000));

    // A second start reuses the same flowers.
    overlay.startScatterFlowers();
    // The count stays at 20 after two starts, so flowers do not pile up with each start.
    EXPECT_EQ(overlay.flowerCount(), 20);
    ASSERT_TRUE(testsupport::waitForSignal(finished, 3000));
}

TEST(AScatterFlowers, EmptyOverlayFinishesAtOnce)
{
    AScatterFlowers overlay;
    overlay.resize(80, 90);
    QSignalSpy finished(&overlay, &AScatterFlowers::finished);
    overlay.startScatterFlowers();
    // With no flowers the signal may come during the start itself, where a wait begun afterwards
    // would miss it, or later from the event loop. Both are accepted.
    EXPECT_TRUE(finished.count() == 1 || testsupport::waitForSignal(finished, 1000));
}

TEST(AScatterFlowers, ShrinkingHidesTheExtraFlowersAndKeepsThem)
{
    AScatterFlowers overlay;
    overlay.resize(400, 400);
    overlay.show();
    overlay.startScatterFlowers();
    overlay.animationGroup()->stop();
    overlay.resize(200, 400);
    // 200 x 400 = 80000 square pixels allow ten flowers. The other ten, keys 10 to 19, stay in the
    // map but are hidden.
    EXPECT_EQ(overlay.maximumCount(), 10);
    EXPECT_EQ(overlay.flowerCount(), 20);
    for (int key = 10; key < 20; ++key)
        EXPECT_TRUE(overlay.flowers()[key].item->isFlowerHidden()) << key;
}

TEST(AScatterFlowersGraphics, PaintsTheTurnedSquareOnlyWhileShown)
{
    kwowidgets::FlowerStyle style;
    style.color = Qt::red;
    style.angle = 0;
    style.size = 12;
    AScatterFlowersGraphics item(style);
    EXPECT_EQ(item.size(), QSize(20, 20));
    item.show();
    QImage image = item.grab().toImage();
    // The middle of the 20 x 20 cell lies inside the 12 pixel square, so it has the flower's
    // colour.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    item.hide();
    EXPECT_TRUE(item.isFlowerHidden());
    item.setCellSize(30);
    EXPECT_EQ(item.size(), QSize(30, 30));
}

TEST(AColorLightWidget, LightPulsesAndCanBeStartedAgain)
{
    testsupport::TempDir dir;
    const QString picture = testsupport::qstr(dir.file("light.png"));
    QImage light(100, 60, QImage::Format_ARGB32);
    light.fill(Qt::yellow);
    ASSERT_TRUE(light.save(picture));

    AColorLightWidget widget(picture);
    EXPECT_EQ(widget.size(), QSize(560, 360));
    EXPECT_EQ(widget.lightItem()->pos(), QPointF(-29, 0));
    // The item's origin is the middle of the picture, so the 100 x 60 light reaches from (-50,
    // -30) and is scaled about its centre.
    EXPECT_EQ(widget.lightItem()->boundingRect(), QRectF(-50, -30, 100, 60));
    widget.setDirection(2);
    EXPECT_EQ(widget.lightItem()->pos(), QPointF(29, 0));
    widget.setDirection(3);
    // Direction 3 is ignored: the light stays where direction 2 put it, and direction 1 brings it
    // back to the default side.
    EXPECT_EQ(widget.lightItem()->pos(), QPointF(29, 0));
    widget.setDirection(1);
    EXPECT_EQ(widget.lightItem()->pos(), QPointF(-29, 0));

    EXPECT_EQ(widget.timeLine()->duration(), 400);
    EXPECT_EQ(widget.timeLine()->loopCount(), 6);
    // The fade lasts as long as all the pulses together: 6 x 400 = 2400 ms.
    EXPECT_EQ(widget.opacityAnimation()->duration(), 2400);

    QSignalSpy finished(&widget, &AColorLightWidget::finished);
    widget.start();
    // The scale is checked near the peak of a pulse, where it differs clearly from 1: the light is
    // then wider and flatter than the picture.
    ASSERT_TRUE(testsupport::waitUntil([&] { return widget.timeLine()->currentValue() > 0.9; }, 2000));
    EXPECT_GT(widget.lightItem()->transform().m11(), 1.0);
    EXPECT_LT(widget.lightItem()->transform().m22(), 1.0);
    ASSERT_TRUE(testsupport::waitForSignal(finished, 6000));
    widget.start();
    // Finishing leaves the time line ready to run again without a new setup.
    EXPECT_EQ(widget.timeLine()->state(), QTimeLine::Running);
}
