// Buttons and picture widgets.
#include <trellis/AColorRadiusButton.h>
#include <trellis/ABorderLabel.h>
#include <trellis/AHighDefinitionIcon.h>
#include <trellis/AImageButton.h>
#include <trellis/ATextButton.h>
#include <trellis/ATriangleWidget.h>

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

namespace {

// The suffix of name selects the file format. A single solid colour, kept exactly by PNG, lets the
// tests compare single pixels for equality. The returned path includes the suffix.
QString picture(const testsupport::TempDir &dir, const char *name, const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = testsupport::qstr(dir.file(name));
    image.save(path);
    return path;
}

} // namespace

TEST(AColorRadiusButton, ClickInsideEmitsOnce)
{
    AColorRadiusButton button;
    button.setButtonText("举手");
    button.setButtonColor(QColor("#1ED278"));
    button.setTextColor(Qt::white);
    button.setFontSize(18);
    button.setFixedSize(120, 41);
    button.show();
    QSignalSpy clicked(&button, &AColorRadiusButton::buttonClicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(60, 20));
    // x = 500 is far outside the 120 wide button, so this press must not count as a click.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(500, 20));
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(60, 20));
    // The spy keeps counting from the first click, so 1 means that neither the release outside nor
    // the right button added a signal.
    EXPECT_EQ(clicked.count(), 1);
    // At middle height the rounded corners do not cut into the left edge, so this pixel shows the
    // plain button colour.
    EXPECT_EQ(button.grab().toImage().pixelColor(10, 20), QColor("#1ED278"));
}

TEST(AImageButton, DrawsItsStatesFromThePrefix)
{
    testsupport::TempDir dir;
    picture(dir, "close.png", QSize(30, 20), Qt::red);
    // Only the normal and the hover picture exist; the pressed one is left out for the check of
    // the fallback below.
    picture(dir, "close_hover.png", QSize(30, 20), Qt::blue);
    const QString prefix = testsupport::qstr(dir.file("close"));

    AImageButton button(prefix);
    EXPECT_EQ(button.sizeHint(), QSize(30, 20));
    EXPECT_EQ(button.size(), QSize(30, 20));
    button.show();
    EXPECT_EQ(button.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
    QEvent enter(QEvent::Enter);
    // sendEvent delivers at once, so the next grab already paints the hover state without a real
    // pointer.
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
    button.setDown(true); // no pressed picture: the normal one
    // The pointer still counts as inside here, so red also shows that the pressed state goes
    // before the hover state.
    EXPECT_EQ(button.grab().toImage().pixelColor(5, 5), QColor(Qt::red));

    AImageButton withSuffix(prefix + ".png");
    EXPECT_EQ(withSuffix.imagePrefix(), prefix);
    AImageButton missing(testsupport::qstr(dir.file("none")));
    missing.show();
    // grab() gives a null pixmap for an empty widget, so a button without its picture must still
    // have a size and paint.
    EXPECT_FALSE(missing.grab().isNull());
}

TEST(ATextButton, CheckedStateShows)
{
    ATextButton button;
    button.setCheckable(true);
    button.setHoverColor(Qt::white);
    button.setFontSize(18);
    button.updateStyle();
    EXPECT_TRUE(button.styleSheet().contains("font-size:18px"));
    EXPECT_TRUE(button.styleSheet().contains("ATextButton:checked"));
    QWidget popup;
    // The popup is declared after the button and is therefore destroyed first, while the button is
    // still bound to it.
    button.bindPopWidget(&popup);
    EXPECT_EQ(button.popWidget(), &popup);
}

TEST(ABorderLabel, ShowsThePictureAtItsSize)
{
    testsupport::TempDir dir;
    picture(dir, "fox.png", QSize(40, 30), Qt::green);
    const QString withoutSuffix = testsupport::qstr(dir.file("fox"));
    ABorderLabel label(withoutSuffix, true);
    EXPECT_EQ(label.size(), QSize(40, 30));
    // The maximum equals the size, so a layout cannot stretch the label beyond its picture.
    EXPECT_EQ(label.maximumSize(), QSize(40, 30));
    label.show();
    EXPECT_EQ(label.grab().toImage().pixelColor(20, 15), QColor(Qt::green));

    picture(dir, "big.png", QSize(60, 50), Qt::blue);
    label.setImagePath(testsupport::qstr(dir.file("big.png")), true);
    // The label was held to a maximum of 40x30, so that bound has to be raised for the larger
    // picture to get its full size.
    EXPECT_EQ(label.size(), QSize(60, 50));
    label.setProperty("widgetFixedSize", QSize(30, 25)); // animated pop: the picture scales
    EXPECT_EQ(label.grab().toImage().size(), QSize(30, 25));
}

TEST(AHighDefinitionIcon, RoundPictureAndKeepsTheOldOneOnError)
{
    testsupport::TempDir dir;
    const QString photo = picture(dir, "photo.png", QSize(100, 100), Qt::red);
    AHighDefinitionIcon icon;
    // A radius of 24 on a 48x48 icon is half its side, which makes the shape a full circle.
    ASSERT_TRUE(icon.setIconInfo(photo, QSize(48, 48), 24));
    const QImage image = icon.pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(image.size(), QSize(48, 48) * icon.devicePixelRatioF());
    EXPECT_EQ(image.pixelColor(24, 24), QColor(Qt::red));
    // (1, 1) is about 32 pixels from the centre at (24, 24), more than the radius of 24.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0); // outside the circle

    EXPECT_FALSE(icon.setIconInfo(testsupport::qstr(dir.file("missing.png")), QSize(48, 48), 24));
    // A failed load returns false and leaves both the path and the pixmap of the last good one.
    EXPECT_EQ(icon.iconPath(), photo);
    EXPECT_FALSE(icon.pixmap(Qt::ReturnByValue).isNull());
}

TEST(AHighDefinitionIcon, PicturesOverTheBoundAreRefusedOthersDecodedToTheShownSize)
{
    testsupport::TempDir dir;
    // The last case has 60000 x 200 = 12 megapixels, fewer than the second, and must be refused
    // too.
    const struct
    {
        QSize size;
        bool shown;
    } cases[] = {
        {QSize(3000, 2500), true},  // 7.5 megapixels
        {QSize(5000, 5000), false}, // 25 megapixels: a few kilobytes on disk, 100 MB decoded
        {QSize(60000, 200), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        // One bit per pixel keeps the test's own picture small.
        QImage image(c.size, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        // Fills with index 1 of the colour table, which is blue, the colour expected from the
        // decoded icon.
        image.fill(1);
        const QString path = testsupport::qstr(dir.file("big.png"));
        ASSERT_TRUE(image.save(path));
        // A new icon for each case: on a reused one, a refusal would keep the previous path and
        // the check for an empty path would fail.
        AHighDefinitionIcon icon;
        EXPECT_EQ(icon.setIconInfo(path, QSize(48, 48), 24), c.shown);
        EXPECT_EQ(icon.iconPath().isEmpty(), !c.shown);
        if (c.shown) {
            EXPECT_EQ(icon.pixmap(Qt::ReturnByValue).toImage().pixelColor(24, 24), QColor(Qt::blue));
        }
    }
}

TEST(ATriangleWidget, TipIsTheBottomCentre)
{
    ATriangleWidget triangle;
    // The shape narrows from the full width of 14 at the top to its tip at the bottom. Near y = 8
    // only about 2 to 3 pixels around x = 7 remain, so x = 1 and x = 12 must stay transparent.
    triangle.setFixedSize(14, 10);
    triangle.setColor(Qt::black);
    triangle.show();
    const QImage image = triangle.grab().toImage();
    EXPECT_EQ(image.pixelColor(7, 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 8).alpha(), 0);
    EXPECT_EQ(image.pixelColor(12, 8).alpha(), 0);
}
