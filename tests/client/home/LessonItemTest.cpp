// The lesson row of a course's catalogue.
#include "HomeTestSupport.h"

#include "home/LessonItemWidget.h"

#include "widgets/APngAnimationLabel.h"
#include <QtTestHelpers.h>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace hometest;

namespace {

// The base lesson that the tests copy and then change by a field or two. Its three segments follow
// one another on one day: review 18:00-18:20, lesson 18:30-19:30, tutoring 19:40-20:00. The
// teacher's name has seven characters and the assistant's four, so one is cut in the row and the
// other is not.
QJsonObject fullLesson()
{
    return QJsonObject{{"lessonNum", 7},
                       {"diyLessonId", "D7"},
                       {"lessonName", QStringLiteral("分数的认识与比较")},
                       {"lessonStartTime", localMs(2026, 3, 4, 18, 30)},
                       {"lessonEndTime", localMs(2026, 3, 4, 19, 30)},
                       {"teacherName", QStringLiteral("王大明老师先生")},
                       {"assistantLessonStartTime", localMs(2026, 3, 4, 18, 0)},
                       {"assistantLessonEndTime", localMs(2026, 3, 4, 18, 20)},
                       {"assistantName", QStringLiteral("李学习师")},
                       {"assistantAfterLessonStartTime", localMs(2026, 3, 4, 19, 40)},
                       {"assistantAfterLessonEndTime", localMs(2026, 3, 4, 20, 0)},
                       {"lessonLiveStatus", 2},
                       {"frozenStatus", 0},
                       {"userCourseStatus", 1}};
}

// The search is recursive and does not ask about visibility, so texts on hidden pages of the
// status stack are in the list too.
QStringList labelTexts(const QWidget &row)
{
    QStringList texts;
    for (QLabel *label : row.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

} // namespace

TEST(LessonItemWidget, StatusAreaForEachLiveStatus)
{
    struct Case
    {
        int status;
        int page;
        QString text;
        bool replayEnabled;
    };
    // Statuses 2 and 5 share a text but not a page, and 3 and 4 share a page but not the enabled
    // state, so page, text and state are all compared.
    const Case cases[] = {
        {1, LessonItemWidget::TextPage, QStringLiteral("未开始"), true},
        {2, LessonItemWidget::LivePage, QStringLiteral("去上课"), true},
        {3, LessonItemWidget::ReplayPage, QStringLiteral("回放生成中"), false},
        {4, LessonItemWidget::ReplayPage, QStringLiteral("看回放"), true},
        {5, LessonItemWidget::TextPage, QStringLiteral("去上课"), true},
        {6, LessonItemWidget::LivePage, QStringLiteral("直播中"), true},
    };
    for (const Case &c : cases) {
        QJsonObject lesson = fullLesson();
        lesson.insert(QStringLiteral("lessonLiveStatus"), c.status);
        LessonItemWidget row;
        row.setLessonData(lesson);
        EXPECT_EQ(row.getLiveStatus(), c.status);
        EXPECT_EQ(row.statusStack()->currentIndex(), c.page) << c.status;
        // Only the label of the page on show is compared; the texts on the other two pages are
        // left open.
        if (c.page == LessonItemWidget::TextPage) {
            EXPECT_EQ(row.statusLabel()->text(), c.text);
        }
        if (c.page == LessonItemWidget::LivePage) {
            EXPECT_EQ(row.livingLabel()->text(), c.text);
            EXPECT_EQ(row.livingIcon()->state(), QMovie::Running);
        }
        if (c.page == LessonItemWidget::ReplayPage) {
            EXPECT_EQ(row.replayButton()->text(), c.text);
            EXPECT_EQ(row.replayButton()->isEnabled(), c.replayEnabled);
            // The button's colour comes from its style sheet, so it has to change together with
            // the enabled state: green when the replay can be opened, grey while it is being made.
            EXPECT_TRUE(row.replayButton()->styleSheet().contains(c.replayEnabled ? "#1ED278" : "#CCCCCC"));
        }
    }

    // Unknown status: text page, text kept.
    LessonItemWidget row;
    row.setLessonData(fullLesson());
    // Status 5 first puts a known text on the text page; 9 must then leave that text alone.
    row.setLiveStatus(5);
    row.setLiveStatus(9);
    EXPECT_EQ(row.statusStack()->currentIndex(), LessonItemWidget::TextPage);
    EXPECT_EQ(row.statusLabel()->text(), QStringLiteral("去上课"));
    // The unknown number is still stored and returned, although no page belongs to it.
    EXPECT_EQ(row.getLiveStatus(), 9);

    // Live then replay ready: the icon keeps running on the hidden page.
    LessonItemWidget live;
    // The fixture's status is 2, so the row starts on the live page with its icon running.
    live.setLessonData(fullLesson());
    live.setLiveStatus(4);
    EXPECT_EQ(live.statusStack()->currentIndex(), LessonItemWidget::ReplayPage);
    EXPECT_EQ(live.livingIcon()->state(), QMovie::Running);

    // Without lesson data the call has no effect: the getter is expected to give 7, not the 2 just
    // passed in.
    LessonItemWidget unbuilt;
    unbuilt.setLiveStatus(2);
    EXPECT_EQ(unbuilt.getLiveStatus(), 7);
}

// The refund texts replace the live state only when two fields agree: frozenStatus is 1 and
// userCourseStatus is 4, 5, 6 or 7. Status 5 with frozen 0 and status 2 with frozen 1 both stay on
// the live page.
TEST(LessonItemWidget, CourseStatusOverridesWhenFrozen)
{
    struct Case
    {
        int course;
        int frozen;
        int page;
        QString text;
    };
    // An empty text marks the rows where no override is expected, and the label check is skipped
    // for them.
    const Case cases[] = {
        {5, 1, LessonItemWidget::TextPage, QStringLiteral("退费中")},
        {5, 0, LessonItemWidget::LivePage, QString()},
        {4, 1, LessonItemWidget::TextPage, QStringLiteral("已退费")},
        {6, 1, LessonItemWidget::TextPage, QStringLiteral("已退费")},
        {7, 1, LessonItemWidget::TextPage, QStringLiteral("已退费")},
        {2, 1, LessonItemWidget::LivePage, QString()},
        {0, 1, LessonItemWidget::LivePage, QString()},
        {8, 1, LessonItemWidget::LivePage, QString()},
    };
    for (const Case &c : cases) {
        QJsonObject lesson = fullLesson();
        // Live status 6 leads to the live page by itself, so a row that ends on the text page can
        // only have got there through the override.
        lesson.insert(QStringLiteral("lessonLiveStatus"), 6);
        lesson.insert(QStringLiteral("userCourseStatus"), c.course);
        lesson.insert(QStringLiteral("frozenStatus"), c.frozen);
        LessonItemWidget row;
        row.setLessonData(lesson);
        EXPECT_EQ(row.statusStack()->currentIndex(), c.page) << c.course << "/" << c.frozen;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(row.statusLabel()->text(), c.text);
        }
    }
}

TEST(LessonItemWidget, RowTextsSegmentsAndNameCut)
{
    LessonItemWidget row;
    row.setLessonData(fullLesson());
    const QStringList texts = labelTexts(row);
    // The teacher's seven characters appear as the first four, while the assistant's four appear
    // whole.
    for (const char *expected : {"7", "03.04", "分数的认识与比较", "课前回顾", "18:00-18:20", "李学习师", "核心课",
                                 "18:30-19:30", "王大明老", "课后辅导", "19:40-20:00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // The teacher's whole name is the tool tip of the cut one.
    bool tip = false;
    // Both conditions must hold on the same label; a tool tip on some other label would not count.
    for (QLabel *label : row.findChildren<QLabel *>())
        tip |= label->text() == QStringLiteral("王大明老") && label->toolTip() == QStringLiteral("王大明老师先生");
    EXPECT_TRUE(tip);
    // Review start wins over the lesson start.
    EXPECT_EQ(row.signCloseTime(), localMs(2026, 3, 4, 18, 0));

    struct NameCase
    {
        int length;
        QString shown;
    };
    const QString thirtyOne(31, QChar(0x8bfe)); // 课
    // The limit is 30 characters: a name of 30 stays as it is, one of 31 becomes its first 30 plus
    // an ellipsis. The tool tip holds the uncut name in both cases.
    const NameCase names[] = {{30, QString(30, QChar(0x8bfe))}, {31, QString(30, QChar(0x8bfe)) + QStringLiteral("…")}};
    for (const NameCase &n : names) {
        QJsonObject lesson = fullLesson();
        lesson.insert(QStringLiteral("lessonName"), thirtyOne.left(n.length));
        LessonItemWidget r;
        r.setLessonData(lesson);
        auto *name = r.findChild<QLabel *>(QStringLiteral("lessonName"));
        // ASSERT rather than EXPECT, because the next lines read through the pointer.
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), n.shown);
        EXPECT_EQ(name->toolTip(), thirtyOne.left(n.length));
    }
}

// A QLabel guesses its format by default and would render a text that looks like HTML. The row has
// to show names and numbers from the lesson data with their tags as plain characters, in the
// labels and in the tool tips.
TEST(LessonItemWidget, MarkupInServerNamesIsShownAsText)
{
    const QString hostile = QStringLiteral("<h1 style=\"color:red\">大标题</h1>");
    QJsonObject lesson = fullLesson();
    lesson["lessonName"] = hostile;
    lesson["teacherName"] = QStringLiteral("<b>王老师</b>");
    lesson["assistantName"] = QStringLiteral("<img src=\"file:///etc/hosts\">");
    // The lesson number is a string here, not a number as in the fixture, since only a string can
    // bring tags to the label.
    lesson["lessonNum"] = QStringLiteral("<u>7</u>");
    LessonItemWidget row;
    row.setLessonData(lesson);
    EXPECT_EQ(testsupport::labelsShowingMarkup(&row), QStringList());
    auto *name = row.findChild<QLabel *>(QStringLiteral("lessonName"));
    ASSERT_NE(name, nullptr);
    // The label must hold the text unchanged, so showing it plainly may not be reached by escaping
    // or stripping the tags.
    EXPECT_EQ(name->text(), hostile);
    // Qt also guesses the format of tool tips, so the comparison is made on the tip as shown and
    // not on the stored string.
    EXPECT_EQ(testsupport::shownToolTip(name->toolTip()), hostile);
    bool teacherTip = false;
    // The teacher's label is cut, so it is looked up by its tool tip, which keeps the whole name.
    for (QLabel *label : row.findChildren<QLabel *>())
        teacherTip |= testsupport::shownToolTip(label->toolTip()) == QStringLiteral("<b>王老师</b>");
    EXPECT_TRUE(teacherTip);
}

TEST(LessonItemWidget, TheDateIsNeverCutAtTheEdgeOfItsBox)
{
    // The three days give 04.04, 04.08 and 04.28, whose digits can differ in width.
    for (int day : {4, 8, 28}) {
        QJsonObject lesson = fullLesson();
        lesson["lessonStartTime"] = localMs(2026, 4, day, 18, 30);
        LessonItemWidget row;
        row.setLessonData(lesson);
        // Pads the day to two digits, so day 4 gives 04.04.
        const QString text = QStringLiteral("04.%1").arg(day, 2, 10, QLatin1Char('0'));
        QLabel *date = nullptr;
        for (QLabel *label : row.findChildren<QLabel *>())
            if (label->text() == text)
                date = label;
        ASSERT_NE(date, nullptr) << text.toStdString();
        // The row is never shown here, and a font set by style sheet only takes effect once the
        // label is polished. Without this call the metrics could belong to another font.
        date->ensurePolished();
        const int needed = date->fontMetrics().horizontalAdvance(text);
        EXPECT_GE(date->width(), needed);
        EXPECT_GE(date->x(), 0);
        // Measures where the text ends, not where the label ends: a label that reaches past its
        // parent does no harm as long as its drawn part stays inside.
        EXPECT_LE(date->x() + needed, date->parentWidget()->width()) << "cut at the right edge of its column";
    }
}

TEST(LessonItemWidget, WeekdayFromLocaleTable)
{
    // Only the Chinese short form is translated; a name the table does not know gives an empty
    // string.
    EXPECT_EQ(LessonItemWidget::weekdayText(QStringLiteral("周三")), QStringLiteral("星期三"));
    EXPECT_EQ(LessonItemWidget::weekdayText(QStringLiteral("Wed")), QString());
    LessonItemWidget row;
    row.setLessonData(fullLesson());
    // The expected text is built from the system locale, so the test also holds on a machine with
    // another language. With English names, for instance, the weekday label is expected to be
    // empty.
    const QString shortName = QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(localMs(2026, 3, 4, 18, 30)),
                                                         QStringLiteral("ddd"));
    const QString expected = LessonItemWidget::weekdayText(shortName);
    bool found = false;
    // The size picks out the weekday label. Its text alone would not do, because an empty expected
    // text would match other empty labels.
    for (QLabel *label : row.findChildren<QLabel *>())
        found |= label->size() == QSize(36, 14) && label->text() == expected;
    EXPECT_TRUE(found);
}

// Each segment depends on its own start time. With the lesson's and the review's removed, the date
// and both of those segments disappear, while the tutoring after the lesson stays.
TEST(LessonItemWidget, MissingStartTime)
{
    QJsonObject lesson = fullLesson();
    lesson.remove(QStringLiteral("lessonStartTime"));
    lesson.remove(QStringLiteral("assistantLessonStartTime"));
    LessonItemWidget row;
    row.setLessonData(lesson);
    const QStringList texts = labelTexts(row);
    EXPECT_FALSE(texts.contains(QStringLiteral("03.04")));
    EXPECT_FALSE(texts.contains(QStringLiteral("核心课")));
    EXPECT_FALSE(texts.contains(QStringLiteral("课前回顾")));
    EXPECT_TRUE(texts.contains(QStringLiteral("课后辅导")));
    // With neither start time to go by, the close time is -1.
    EXPECT_EQ(row.signCloseTime(), -1);

    QSignalSpy living(&row, &LessonItemWidget::requestForLiving);
    // The live button still works without start times and hands the -1 on through the application
    // property.
    row.liveButton()->click();
    ASSERT_EQ(living.count(), 1);
    EXPECT_EQ(qApp->property("signCloseTime").toLongLong(), -1);
}

TEST(LessonItemWidget, ButtonsEmitLessonAndDots)
{
    // The dot's JSON is filled from these application properties, not from the lesson.
    qApp->setProperty("ryId", QStringLiteral("r1"));
    qApp->setProperty("courseId", QStringLiteral("c9"));
    qApp->setProperty("lessonId", QStringLiteral("l3"));
    // Cleared first, so that the value read after the click must come from the click.
    qApp->setProperty("signCloseTime", QVariant());
    LessonItemWidget row;
    const QJsonObject lesson = fullLesson();
    row.setLessonData(lesson);
    QSignalSpy dots(&row, &LessonItemWidget::addDotSignal);
    QSignalSpy living(&row, &LessonItemWidget::requestForLiving);
    QSignalSpy replay(&row, &LessonItemWidget::requestForReplay);

    row.liveButton()->click();
    ASSERT_EQ(living.count(), 1);
    // The signal carries the lesson object exactly as it was set, including fields the row does
    // not show.
    EXPECT_EQ(living.at(0).at(0).toJsonObject(), lesson);
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_57"));
    // QJsonObject keeps its keys sorted, so the text can be compared as a whole. Note that the
    // property ryId is written under the key ryid.
    EXPECT_EQ(dots.at(0).at(1).toString(), QStringLiteral("{\"courseId\":\"c9\",\"lessonId\":\"l3\",\"ryid\":\"r1\"}"));
    EXPECT_EQ(qApp->property("signCloseTime").toLongLong(), localMs(2026, 3, 4, 18, 0));

    // The 5 is a marker: opening a replay must leave the close time alone, unlike the live button,
    // which has just overwritten it.
    qApp->setProperty("signCloseTime", QVariant::fromValue<qint64>(5));
    // Status 4 is the one that enables the replay button.
    row.setLiveStatus(4);
    row.replayButton()->click();
    ASSERT_EQ(replay.count(), 1);
    // Index 1, because the spy still holds the live button's dot at 0.
    EXPECT_EQ(dots.at(1).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_58"));
    EXPECT_EQ(qApp->property("signCloseTime").toLongLong(), 5);

    row.setLiveStatus(3); // generating: disabled, no click
    // QAbstractButton::click does nothing on a disabled button, so the count stays at 1.
    row.replayButton()->click();
    EXPECT_EQ(replay.count(), 1);
    // These properties belong to the application and would leak into later tests; setting an
    // invalid QVariant removes them.
    for (const char *name : {"ryId", "courseId", "lessonId"})
        qApp->setProperty(name, QVariant());
}

TEST(LessonItemWidget, AnchorFrameFollowsRowSize)
{
    LessonItemWidget row;
    row.setLessonData(fullLesson());
    row.resize(1000, 90);
    row.show();
    // The frame starts hidden and is only shown on request, but both it and the background must
    // take the full size of the row.
    EXPECT_FALSE(row.anchorFrame()->isVisibleTo(&row));
    row.setAnchorVisible(true);
    EXPECT_TRUE(row.anchorFrame()->isVisibleTo(&row));
    EXPECT_EQ(row.anchorFrame()->size(), QSize(1000, 90));
    EXPECT_EQ(row.background()->size(), QSize(1000, 90));
}

namespace {

// The drawn points of a label's text (those near its text colour), in the
// coordinates of the row.
QVector<QPoint> inkOf(QLabel *label, QWidget *row, const QColor &textColour)
{
    // Grabbing the label alone leaves out its siblings, so text that another widget covers in the
    // row is still found. That is what lets the caller detect an overlap.
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Smoothed glyph edges are blends, so a pixel counts when it is fairly opaque and its red,
    // green and blue differences add up to less than 150. For the text colour #333333, #606060
    // counts (3 × 45 = 135) and #666666 does not (3 × 51 = 153).
    const auto near = [&textColour](QRgb c) {
        return qAlpha(c) > 96
               && qAbs(qRed(c) - textColour.red()) + qAbs(qGreen(c) - textColour.green())
                          + qAbs(qBlue(c) - textColour.blue())
                      < 150;
    };
    QVector<QPoint> ink;
    // A grab is in device pixels. At a ratio of 2, pixel 20 lies at widget coordinate 10, so the
    // division has to come before mapping to the row.
    const qreal ratio = image.devicePixelRatio();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y)))
                ink.append(label->mapTo(row, QPoint(int(x / ratio), int(y / ratio))));
    return ink;
}

// Finds a label by the picture named in its style sheet; the first match wins, and null means
// there is none.
QLabel *labelWithPicture(QWidget *row, const char *picture)
{
    for (QLabel *label : row->findChildren<QLabel *>())
        if (label->styleSheet().contains(QLatin1String(picture)))
            return label;
    return nullptr;
}

} // namespace

// The Part's places stay (badge at (0, 0) of the date box, date at (11, 12),
// the corner triangle over the row's top left); the texts are sized to fit
// them: the date clears the badge above it and the triangle, the numbers stay
// inside their badge and inside the green of the triangle.
TEST(LessonItemWidget, DateBadgeAndCornerNumberNeverOverlap)
{
    struct Case
    {
        int number;
        int month;
        int day;
    };
    // One-digit and two-digit numbers, and dates with narrow and wide digits: 03.04, 12.28 and
    // 10.10.
    const Case cases[] = {{3, 3, 4}, {12, 12, 28}, {36, 10, 10}};
    for (const Case &c : cases) {
        QJsonObject lesson = fullLesson();
        lesson["lessonNum"] = c.number;
        lesson["lessonStartTime"] = localMs(2026, c.month, c.day, 18, 30);
        LessonItemWidget row;
        row.setLessonData(lesson);
        row.setFixedSize(928, 90);
        row.setAnchorVisible(true);
        row.show();
        // Lets pending layout and paint events run, so that the positions read below are final.
        QApplication::processEvents();
        const QString number = QString::number(c.number);
        const QString dateText =
            QStringLiteral("%1.%2").arg(c.month, 2, 10, QLatin1Char('0')).arg(c.day, 2, 10, QLatin1Char('0'));
        QLabel *date = nullptr;
        QLabel *cornerNumber = nullptr;
        QLabel *badge = labelWithPicture(&row, "lessonNumBackground");
        QLabel *triangle = labelWithPicture(&row, "lessonAnchoringTriangle");
        for (QLabel *label : row.findChildren<QLabel *>()) {
            if (label->text() == dateText)
                date = label;
            // The badge shows the same number, so the corner's label is told apart by its parent,
            // the triangle.
            if (label->text() == number && label->parentWidget() == triangle)
                cornerNumber = label;
        }
        ASSERT_TRUE(date && badge && triangle && cornerNumber) << number.toStdString();
        EXPECT_EQ(date->pos(), QPoint(11, 12));
        EXPECT_EQ(date->height(), 23);
        EXPECT_EQ(badge->geometry(), QRect(0, 0, 26, 18));
        EXPECT_EQ(triangle->size(), QSize(44, 44));
        saveScreenshot(&row, QStringLiteral("lessonRowCurrent%1.png").arg(c.number));

        // Everything is mapped to the row's coordinates, the same ones inkOf returns, so points
        // and areas can be compared directly.
        const QRect badgeArea(badge->mapTo(&row, QPoint()), badge->size());
        const QPoint corner = triangle->mapTo(&row, QPoint());
        const QRect dateBox(date->parentWidget()->mapTo(&row, QPoint()), date->parentWidget()->size());
        const QVector<QPoint> dateInk = inkOf(date, &row, QColor("#333333"));
        ASSERT_FALSE(dateInk.isEmpty());
        int underBadge = 0, underTriangle = 0, outsideBox = 0;
        for (const QPoint &p : dateInk) {
            underBadge += badgeArea.contains(p) ? 1 : 0;
            // The triangle fills the top left half of its 44 px square, so a point is under it
            // when its x and y from the corner add up to less than 44. An offset of (20, 23) gives
            // 43 and is covered; (20, 24) gives 44 and is clear.
            underTriangle += (p.x() - corner.x()) + (p.y() - corner.y()) < 44 ? 1 : 0;
            outsideBox += dateBox.contains(p) ? 0 : 1;
        }
        EXPECT_EQ(underBadge, 0) << dateText.toStdString() << " drawn over the number badge";
        EXPECT_EQ(underTriangle, 0) << dateText.toStdString() << " drawn under the corner triangle";
        EXPECT_EQ(outsideBox, 0);
        EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(dateText)) << "the date is cut";

        // The badge's number in the badge's free part (left of its 10 px
        // right padding), the corner's number on the green of the triangle.
        badge->ensurePolished();
        // The badge is 26 px wide and 10 px of that is padding, which leaves 16 px for the number.
        EXPECT_LE(badge->fontMetrics().horizontalAdvance(number), 26 - 10)
            << number.toStdString() << " cut in its badge";
        cornerNumber->ensurePolished();
        EXPECT_LE(cornerNumber->fontMetrics().horizontalAdvance(number), cornerNumber->width());
        int offGreen = 0;
        // The exact opposite of the triangle test above: a sum of 44 or more is off the green,
        // where white digits would be lost.
        for (const QPoint &p : inkOf(cornerNumber, &row, Qt::white))
            offGreen += (p.x() - corner.x()) + (p.y() - corner.y()) > 43 ? 1 : 0;
        EXPECT_EQ(offGreen, 0) << "white number " << number.toStdString() << " drawn off the green triangle";
    }
}
