// The tool-tip, the slider, the movable dialog, the definition popup and the
// frameless windows' shadow frame.
#include "widgets/ADefinitionPopWidget.h"
#include "widgets/AMovableWidget.h"
#include "widgets/ASlider.h"
#include "widgets/AToolTipWithTriangle.h"
#include "widgets/ShadowFrame.h"

#include <trellis/ATriangleWidget.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"

// Exercises small interactive widgets with synthetic mouse events, timers and direct calls.
// Geometry is fixed up front so that positions and values can be computed exactly. The tool-tip,
// the dialog and the popup are partly tested inside a parent window, because they are placed or
// shown relative to it. The last test paints the shadow frame into an image and reads single
// pixels, without a window.
TEST(AToolTipWithTriangle, ScaleFactorRewritesTheLabelStyle)
{
    AToolTipWithTriangle tip;
    const QString initial = tip.textLabel()->styleSheet();
    EXPECT_EQ(tip.scaleFactor(), 0.0f);
    EXPECT_EQ(tip.pointer()->size(), QSize(14, 10));
    // Alpha 153 is 0.6 * 255, the same opacity as the label's background, so the arrow and the
    // bubble look like one piece.
    EXPECT_EQ(tip.pointer()->color(), QColor(0, 0, 0, 153));

    tip.setScaleFactor(0.5f);
    EXPECT_EQ(tip.textLabel()->styleSheet(),
              "background: rgba(0, 0, 0, 0.6);border-radius: 4px;padding: 10px 6px 10px 6px;font-weight: 250;"
              "font-size: 9px;color: #FFFFFF;");
    EXPECT_EQ(tip.property("scaleFactor").toFloat(), 0.5f);
    // The tiny factor is stored as given, but the font stays at 9 px, the size it already had at
    // 0.5.
    tip.setScaleFactor(0.05f);
    EXPECT_EQ(tip.scaleFactor(), 0.05f);
    EXPECT_TRUE(tip.textLabel()->styleSheet().contains("font-size: 9px"));
    tip.setProperty("scaleFactor", 1.0f);
    // A factor of 1 gives the initial style, although the factor reads 0 before it is first set.
    // The Qt property leads to the same setter.
    EXPECT_EQ(tip.textLabel()->styleSheet(), initial);
}

TEST(AToolTipWithTriangle, HidesAfterTheLastShowAndPointsBelow)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    AToolTipWithTriangle tip(&window);
    tip.hideTimer()->setInterval(200);
    tip.showToolTip("举手发言");
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.text(), "举手发言");
    // The pending layout events must run before the arrow's position is read.
    QCoreApplication::processEvents();
    const QPoint arrow = tip.arrowTip();
    EXPECT_EQ(arrow.y(), tip.height());
    EXPECT_GT(arrow.x(), 0);
    EXPECT_LT(arrow.x(), tip.width() / 2);

    // Shown again, it stays its whole time again: far longer than a slow run
    // takes to look.
    constexpr int kShownMs = 60000;
    constexpr int kPassedMs = 1000;
    // start(ms) also replaces the interval, so the next showToolTip() restarts with 60 s. The wait
    // then uses up more than one second of it.
    tip.hideTimer()->start(kShownMs);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return tip.hideTimer()->remainingTime() < kShownMs - kPassedMs; }, 2 * kPassedMs));
    tip.showToolTip("again");
    EXPECT_TRUE(tip.isVisible());
    // More than 59 s left is possible only if the second show restarted the timer, since the wait
    // above ended below that mark.
    EXPECT_GT(tip.hideTimer()->remainingTime(), kShownMs - kPassedMs) << "not restarted";
    tip.hideTimer()->start(200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tip.isVisible(); }, 2000));
}

TEST(ASlider, JumpsToThePressedPoint)
{
    ASlider slider;
    EXPECT_EQ(slider.orientation(), Qt::Vertical);
    slider.setRange(0, 100);
    slider.resize(20, 200);
    slider.show();
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 50));
    // The top is the maximum: 150 of the 200 px lie below the pressed point, which is 75 %.
    EXPECT_EQ(slider.value(), 75);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, 50));
    // The right button jumps as well. One pixel above the bottom edge is worth 0.5, which ends up
    // as 0.
    QTest::mousePress(&slider, Qt::RightButton, {}, QPoint(10, 199));
    EXPECT_EQ(slider.value(), 0);
}

TEST(AMovableWidget, StaysInsideItsArea)
{
    QWidget parent;
    parent.resize(1000, 800);
    AMovableWidget dialog(&parent);
    dialog.resize(200, 100);
    dialog.setMoveRect(QRect(0, 0, 800, 600));
    // The largest x is 800 - 200 = 600, and a negative y is raised to 0.
    EXPECT_EQ(dialog.boundedPos(700, -20), QPoint(600, 0));
    EXPECT_EQ(dialog.boundedPos(100, 550), QPoint(100, 500));
    // Both edges cannot fit, and the right one wins: 800 - 900 = -100.
    dialog.resize(900, 100); // wider than the area: right edge aligned
    EXPECT_EQ(dialog.boundedPos(-50, 10).x(), -100);

    dialog.resize(200, 100);
    dialog.move(790, 590);
    // Setting the area again, even to the same rectangle, must leave the dialog inside it: 800 -
    // 200 and 600 - 100.
    dialog.setMoveRect(QRect(0, 0, 800, 600));
    EXPECT_EQ(dialog.pos(), QPoint(600, 500));
}

TEST(AMovableWidget, DragMovesByTheMouseWithinTheArea)
{
    QWidget parent;
    parent.resize(1000, 800);
    parent.show();
    AMovableWidget dialog(&parent);
    dialog.resize(200, 100);
    dialog.move(100, 100);
    dialog.setMoveRect(QRect(0, 0, 800, 600));
    dialog.show();

    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(dialog.isDragging());
    // A move event has no triggering button; the held left button goes into the buttons argument.
    // From the press at (10, 10) the mouse travels (50, 30), so the dialog goes from (100, 100) to
    // (150, 130).
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), dialog.mapToGlobal(QPoint(60, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &move);
    EXPECT_EQ(dialog.pos(), QPoint(150, 130));
    // Built only after the first move has been handled, because mapToGlobal() uses the dialog's
    // current position.
    QMouseEvent far(QEvent::MouseMove, QPointF(5000, 5000), dialog.mapToGlobal(QPoint(5000, 5000)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &far);
    EXPECT_EQ(dialog.pos(), QPoint(600, 500));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(dialog.isDragging());
}

TEST(ADefinitionPopWidget, ChoosingADefinitionEmitsOnceAndCloses)
{
    QWidget window;
    window.show();
    ADefinitionPopWidget popup(&window);
    popup.show();
    EXPECT_EQ(popup.currentDefinition(), 0);
    EXPECT_TRUE(popup.button(0)->isVisible());
    EXPECT_TRUE(popup.button(1)->isVisible());
    EXPECT_FALSE(popup.button(2)->isVisible());
    EXPECT_EQ(popup.button(1)->text(), "标清");

    QSignalSpy changed(&popup, &ADefinitionPopWidget::sigDefinitionChanged);
    QTest::mouseClick(popup.button(1), Qt::LeftButton);
    // The signal carries both the enum value and the button's text, and the popup closes itself
    // after the choice.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<Definition_Type>(), Definition_Standard);
    EXPECT_EQ(changed.first().at(1).toString(), "标清");
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.currentDefinition(), 1);

    // Clicking the checked choice only closes.
    popup.show();
    QTest::mouseClick(popup.button(1), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(popup.isVisible());
}

TEST(ADefinitionPopWidget, SetCurrentDefinitionIsSilent)
{
    ADefinitionPopWidget popup;
    QSignalSpy changed(&popup, &ADefinitionPopWidget::sigDefinitionChanged);
    popup.setCurrentDefinition(1);
    EXPECT_EQ(popup.currentDefinition(), 1);
    // An index without a button is ignored and the earlier choice stays.
    popup.setCurrentDefinition(9);
    EXPECT_EQ(popup.currentDefinition(), 1);
    EXPECT_EQ(changed.count(), 0);
    popup.setButtonVisible(2, true);
    // The popup was never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the button itself is hidden.
    EXPECT_FALSE(popup.button(2)->isHidden());
}

TEST(ShadowFrame, WhiteFaceInsideAShadowFadingOutwards)
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    // Cleared first, because a new QImage holds undefined pixels and the alpha checks need a
    // transparent ground.
    image.fill(Qt::transparent);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter painter(&image);
        ShadowFrame::paint(painter, image.size());
    }
    // The face, 5 px inside every edge.
    EXPECT_EQ(image.pixelColor(100, 60), QColor(Qt::white));
    // The face covers x from 5 to 194 and y from 5 to 114, so 194 and 114 are its last column and
    // row.
    EXPECT_EQ(image.pixelColor(6, 60), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(194, 60), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(100, 114), QColor(Qt::white));
    // Away from the corners the rings grow fainter outwards, and the last
    // one is clear.
    int previous = 256;
    // Starting from 256, any alpha passes the first step. The strict decrease also means that no
    // ring before the outermost can already be clear.
    for (int x = 4; x >= 0; --x) {
        const QColor ring = image.pixelColor(x, 60);
        EXPECT_LT(ring.alpha(), previous) << x;
        // A fully transparent pixel has no meaningful colour, so darkness is checked only where
        // something was painted.
        if (ring.alpha() > 0) {
            EXPECT_LE(ring.red(), 65) << x;
        }
        previous = ring.alpha();
    }
    EXPECT_EQ(image.pixelColor(0, 60).alpha(), 0);
}
