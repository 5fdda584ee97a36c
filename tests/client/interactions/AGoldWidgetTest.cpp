/*
 * Checks that the widget polls the application property lessonGoldNum on a timer and shows it as a
 * number, and that it reports a landing point taken from its icon's place on the screen.
 */
#include "interactions/AGoldWidget.h"

#include "QtTestHelpers.h"

#include <trellis/ABorderLabel.h>

#include <QCoreApplication>
#include <QLabel>
#include <QVariant>

#include <gtest/gtest.h>

TEST(AGoldWidget, FollowsTheLessonGoldWithinOneRefresh)
{
    qApp->setProperty("lessonGoldNum", QVariant());
    AGoldWidget gold;
    EXPECT_EQ(gold.numberLabel()->text(), "0");
    EXPECT_FALSE(gold.goldIcon()->pixmap().isNull());
    ASSERT_TRUE(gold.refreshTimer()->isActive());
    EXPECT_EQ(gold.refreshTimer()->interval(), AGoldWidget::RefreshMs);
    EXPECT_EQ(AGoldWidget::RefreshMs, 2000);

    // The real interval is checked above; 20 ms lets each case show well within its 2000 ms wait.
    gold.refreshTimer()->setInterval(20);
    const struct
    {
        QVariant value;
        const char *shown;
    } cases[] = {
        {35, "35"}, {QString("12"), "12"}, {QString("lots"), "0"}, {QVariant(), "0"}, {1000000, "1000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        qApp->setProperty("lessonGoldNum", c.value);
        EXPECT_TRUE(testsupport::waitUntil([&] { return gold.numberLabel()->text() == c.shown; }, 2000));
    }
    qApp->setProperty("lessonGoldNum", QVariant());
}

TEST(AGoldWidget, GivesTheLandingCornerOnTheScreen)
{
    QWidget window;
    window.move(300, 200);
    window.resize(200, 80);
    auto *gold = new AGoldWidget(&window);
    gold->move(40, 20);
    window.show();
    ABorderLabel *icon = gold->goldIcon();
    const QPoint topLeft = icon->mapToGlobal(QPoint(0, 0));
    EXPECT_GE(topLeft.x(), 340);
    // The point lies half an icon up and left of the icon's corner: a 40 by 40 icon at (340, 220)
    // gives (320, 200).
    EXPECT_EQ(gold->goldIconPos(), topLeft - QPoint(icon->width() / 2, icon->height() / 2));
}
