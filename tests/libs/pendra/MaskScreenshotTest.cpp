// The mask over the courseware player as an X server in memory shows it: the
// failed panel's green retry button in the middle of the black player.
#include <QImage>

#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"
#include "XvfbServer.h"

namespace {

// Compares each channel on its own and ignores alpha; the tolerance is inclusive. For the button's
// colour (0, 190, 123) it accepts red up to 24, green 166 to 214 and blue 99 to 147.
bool near(QRgb pixel, QColor colour, int tolerance = 24)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

TEST(MaskScreenshotTest, TheRetryButtonShowsOverTheBlackPlayer)
{
    testsupport::XvfbServer server({"-screen", "0", "800x600x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString picture = testsupport::qstr(tmp.file("mask.png"));

    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(PENDRA_MASK_SHOT_PROGRAM), {picture}, QString(), 30000);
    ASSERT_TRUE(shot.finished) << "the picture was not taken in time";
    ASSERT_EQ(shot.exitCode, 0) << shot.output.toStdString();

    QImage image(picture);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(640, 360));
    EXPECT_TRUE(near(image.pixel(5, 5), Qt::black)) << "the player shows through the mask";
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), QColor(0x00, 0xBE, 0x7B))) {
                ++green;
                // A centred button 125 wide reaches about 62 pixels to each side of x = 320, so 70
                // leaves a small margin and a stray green pixel elsewhere fails.
                EXPECT_NEAR(x, 320, 70) << "the button is centred";
            }
    // The full button covers 125 × 42 = 5250 pixels; the limit lies below half of that, leaving
    // room for its text and blended edges.
    EXPECT_GT(green, 2500) << "the 125 × 42 retry button";
}

} // namespace
