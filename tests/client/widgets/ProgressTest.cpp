// The progress ring, the centre bar and the screen sizing function.
#include "widgets/ACenterProgressBar.h"
#include "widgets/ARoundProcessor.h"
#include "widgets/scaledSizeForScreen.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

// Checks the arithmetic behind two progress displays and a sizing function, mostly with numbers
// that can be followed by hand. The ring turns its value into a percentage and then into a sector,
// given in the sixteenths of a degree that QPainter uses. The centre bar turns its value into a
// pixel width, and the last test scales a size to a screen.
TEST(ARoundProcessor, SectorGrowsClockwiseFromTwelve)
{
    ARoundProcessor ring;
    EXPECT_EQ(ring.size(), QSize(150, 220));
    ring.setRange(0, 10000);
    ring.setValue(2500);
    EXPECT_EQ(ring.percentage(), 25);
    // Qt measures angles anticlockwise from three o'clock, so a clockwise sector starts at 90
    // minus its span: 25 % spans 90 degrees and starts at 0.
    EXPECT_EQ(ring.sectorStart(), 16 * 0);
    EXPECT_EQ(ring.sectorSpan(), 16 * 90);
    ring.setTextVisible(false);

    const QImage image = ring.grab().toImage();
    const QColor progress("#FFB24E");
    const QColor ringColour("#FF3F454B");
    // In the ring (about 7 px inside the edge): upper right is filled, upper left is not.
    EXPECT_EQ(image.pixelColor(123, 27), progress);
    EXPECT_EQ(image.pixelColor(27, 27), ringColour);
    EXPECT_EQ(image.pixelColor(75, 75), QColor(240, 240, 240));
}

TEST(ARoundProcessor, ValuesOutsideTheRange)
{
    ARoundProcessor ring;
    ring.setRange(0, 10);
    ring.setValue(15);
    // Only the upper end is capped: 150 % becomes 100, while -2 below gives -20 % and a negative
    // span of -72 degrees.
    EXPECT_EQ(ring.percentage(), 100);
    EXPECT_EQ(ring.sectorSpan(), 16 * 360);
    ring.setValue(-2);
    EXPECT_EQ(ring.percentage(), -20);
    EXPECT_EQ(ring.sectorStart(), 16 * (90 + 72));
    EXPECT_EQ(ring.sectorSpan(), 16 * -72);

    ring.setRange(5, 5);
    // An empty range has no length to divide by, so setValue() returns early and the old value
    // stays.
    ring.setValue(7);
    EXPECT_EQ(ring.value(), -2); // ignored, not even stored
    EXPECT_EQ(ring.maximum(), 5);
}

TEST(ARoundProcessor, TextColourIsGreyOnlyAtZero)
{
    ARoundProcessor ring;
    ring.setValue(0);
    EXPECT_EQ(ring.textColor(), QColor("#FF6C747E"));
    ring.setValue(1);
    EXPECT_EQ(ring.textColor(), QColor("#FFD6E2F1"));
}

TEST(ACenterProgressBar, BarGrowsFromTheCentre)
{
    ACenterProgressBar bar;
    bar.resize(300, 20);
    bar.show();
    bar.setValue(5);
    EXPECT_EQ(bar.bar()->width(), 150);
    EXPECT_EQ(bar.bar()->styleSheet(), "QWidget#widgetProgress{background:#ffffcc00}");
    bar.setRange(0, 20);
    EXPECT_EQ(bar.bar()->width(), 150); // a new range alone does not resize
    // Setting the same value again still recomputes the width: 300 * 5 / 20 = 75.
    bar.setValue(5);
    EXPECT_EQ(bar.bar()->width(), 75);
    bar.resize(400, 20);
    EXPECT_EQ(bar.bar()->width(), 100);
    // The width follows the resize at once, but the centred position needs the pending layout
    // events.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.bar()->geometry().center().x(), bar.rect().center().x());
    EXPECT_EQ(bar.value(), 5);
}

TEST(ScaledSizeForScreen, KeepsTheAspectRatioInsideTheScaledBox)
{
    EXPECT_EQ(scaledSizeForScreen(200, 100, 683, 768), QSize(100, 50));
    EXPECT_EQ(scaledSizeForScreen(200, 100, 1366, 768), QSize(200, 100));
    // The reference screen is 1366 x 768. Here the box is 800 x 300, and a 4:3 size fits it at 400
    // x 300.
    EXPECT_EQ(scaledSizeForScreen(400, 300, 2732, 768), QSize(400, 300));
}
