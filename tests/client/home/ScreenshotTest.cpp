// Offscreen pictures of the home screens, kept in the test output.
#include "HomeTestSupport.h"

#include "home/AllCourseCardWidget.h"
#include "home/AllCourseWidget.h"
#include "home/CourseCardItem.h"
#include "home/LessonItemWidget.h"
#include "home/TitleWidget.h"

#include <QApplication>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace hometest;

namespace {

// True when the picture has more than one colour (something was drawn).
bool hasContent(const QImage &image)
{
    // A null image has no pixel at (0, 0) to compare with, so it counts as empty.
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    // Looks at every third pixel in both directions, which is enough for text and cards; a lone
    // mark between the sampled points would be missed.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

TEST(HomeScreenshots, CoursePageWithThreeCards)
{
    AllCourseWidget page;
    page.resize(1024, 634);
    page.setCourseList(firstCourses(3));
    page.show();
    // Layout and painting wait in the event queue after show(), so they are run before the grab.
    QApplication::processEvents();
    EXPECT_EQ(page.cardGrid()->cards().size(), 3);
    const QImage image = saveScreenshot(&page, QStringLiteral("coursePage.png"));
    // The grab is in device pixels: on a screen with ratio 2 the picture must be 2048 × 1268.
    EXPECT_EQ(image.size(), QSize(1024, 634) * page.devicePixelRatio());
    EXPECT_TRUE(hasContent(image));

    // Grabbing a card instead of the page gives that card alone, at its own size of 432 × 286.
    const QImage card = saveScreenshot(page.cardGrid()->cards().at(0), QStringLiteral("courseCard.png"));
    EXPECT_EQ(card.size(), QSize(432, 286) * page.devicePixelRatio());
    EXPECT_TRUE(hasContent(card));
}

TEST(HomeScreenshots, LessonRow)
{
    LessonItemWidget row;
    // A style sheet without a selector applies to the row and to its child widgets.
    row.setStyleSheet(QStringLiteral("background:#FAFAFA;"));
    // The tutoring times after the lesson are left out, so this picture shows a row with just two
    // segments, in live status 6.
    row.setLessonData(QJsonObject{{"lessonNum", 3},
                                  {"lessonName", QStringLiteral("分数的认识与比较")},
                                  {"lessonStartTime", localMs(2026, 3, 4, 18, 30)},
                                  {"lessonEndTime", localMs(2026, 3, 4, 19, 30)},
                                  {"teacherName", QStringLiteral("王老师")},
                                  {"assistantLessonStartTime", localMs(2026, 3, 4, 18, 0)},
                                  {"assistantLessonEndTime", localMs(2026, 3, 4, 18, 20)},
                                  {"assistantName", QStringLiteral("李学习师")},
                                  {"lessonLiveStatus", 6},
                                  {"userCourseStatus", 1}});
    row.setFixedSize(928, 90);
    // Switches on the frame, which starts hidden, so that it is part of the picture.
    row.setAnchorVisible(true);
    row.show();
    QApplication::processEvents();
    const QImage image = saveScreenshot(&row, QStringLiteral("lessonRow.png"));
    EXPECT_EQ(image.size(), QSize(928, 90) * row.devicePixelRatio());
    EXPECT_TRUE(hasContent(image));
}

TEST(HomeScreenshots, TitleBar)
{
    TitleWidget title;
    title.resize(1024, 64);
    title.setUserName(QStringLiteral("小明同学"));
    title.show();
    QApplication::processEvents();
    const QImage image = saveScreenshot(&title, QStringLiteral("titleBar.png"));
    // Only the height is pinned here; the width is not compared.
    EXPECT_EQ(image.height(), 64 * title.devicePixelRatio());
    EXPECT_TRUE(hasContent(image));
}
