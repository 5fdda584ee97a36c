// The animated picture button: its pictures per state, its click signal and
// its bounce, also when the button goes away in the middle of one.
#include <lattice/AnimationButton.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

namespace {

void picture(const testsupport::TempDir &dir, const char *name, const QColor &color)
{
    QImage image(QSize(40, 30), QImage::Format_ARGB32);
    image.fill(color);
    image.save(testsupport::qstr(dir.file(name)));
}

QColor centre(AnimationButton &button)
{
    return button.grab().toImage().pixelColor(20, 15);
}

} // namespace

TEST(AnimationButton, ShowsThePrefixPicturePerState)
{
    testsupport::TempDir dir;
    picture(dir, "praise.png", Qt::red);
    picture(dir, "praise_hover.png", Qt::blue);
    picture(dir, "praise_pressed.png", Qt::green);
    const QString prefix = testsupport::qstr(dir.file("praise"));

    AnimationButton button(prefix);
    EXPECT_EQ(button.sizeHint(), QSize(40, 30));
    EXPECT_EQ(button.size(), QSize(40, 30));
    button.show();
    EXPECT_EQ(centre(button), QColor(Qt::red));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(centre(button), QColor(Qt::blue));
    button.setDown(true);
    EXPECT_EQ(centre(button), QColor(Qt::green));
    button.setDown(false);
    button.setEnabled(false); // no disabled picture: the normal one
    EXPECT_EQ(centre(button), QColor(Qt::red));

    // A prefix given with its suffix names the same set; a missing set draws nothing and does not fail.
    AnimationButton withSuffix(prefix + ".png");
    EXPECT_EQ(withSuffix.picturePrefix(), prefix);
    AnimationButton missing(testsupport::qstr(dir.file("none")));
    missing.show();
    EXPECT_TRUE(missing.currentPicture().isNull());
    EXPECT_FALSE(missing.grab().isNull());
}

TEST(AnimationButton, ClickEmitsOnceAndBounces)
{
    testsupport::TempDir dir;
    picture(dir, "praise.png", Qt::red);
    AnimationButton button(testsupport::qstr(dir.file("praise")));
    button.show();
    QSignalSpy clicked(&button, &AnimationButton::sigButtonClicked);

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(button.isBouncing());
    EXPECT_TRUE(testsupport::waitUntil([&] { return button.pictureScale() < 1.0; }, 2000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !button.isBouncing(); }, 2000));
    EXPECT_DOUBLE_EQ(button.pictureScale(), 1.0);

    // Released outside, right button: no click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 15));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(400, 15));
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(20, 15));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(AnimationButton, DeletedDuringItsBounceEndsCleanly)
{
    testsupport::TempDir dir;
    picture(dir, "praise.png", Qt::red);
    QPointer<AnimationButton> button = new AnimationButton(testsupport::qstr(dir.file("praise")));
    button->show();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 15));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 15)); // restarts the bounce
    ASSERT_TRUE(button->isBouncing());
    // The bounce belongs to the button: it goes with it and never touches it again.
    QPointer<QVariantAnimation> bounce = button->findChild<QVariantAnimation *>();
    ASSERT_FALSE(bounce.isNull());
    delete button;
    EXPECT_TRUE(bounce.isNull());
    QCoreApplication::processEvents();
}
