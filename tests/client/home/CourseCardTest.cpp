// Course card title, frame, card and its lesson area.
#include "HomeTestSupport.h"

#include "home/AllCourseCardWidget.h"
#include "home/CourseCardBaseWidget.h"
#include "home/CourseCardItem.h"
#include "home/CourseCardTitle.h"
#include <QtTestHelpers.h>
#include <TempDir.h>

#include "widgets/APngAnimationLabel.h"
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace hometest;

namespace {

// A name of n copies of one wide character, for line-breaking tests.
QString repeatName(int n)
{
    return QString(n, QChar(0x6570)); // 数
}

// Expected line lengths come from the metrics of the font in use, so the tests hold on machines
// with different fonts. The division drops a partly fitting character: 400 px at an advance of 24
// gives 16. The result only fits names made by repeatName, which repeat the character measured
// here.
int charsPerLine(const CourseCardTitle &title, int width)
{
    QFont f = title.font();
    // Size and weight have to match the font the title breaks its lines with; if either differs,
    // the counts computed here no longer agree with lines().
    f.setPixelSize(24);
    f.setWeight(50);
    const int w = QFontMetrics(f).horizontalAdvance(QChar(0x6570));
    return width / w;
}

} // namespace

TEST(CourseCardTitle, BreaksNameIntoAtMostTwoLines)
{
    CourseCardTitle title;
    const int perLine = charsPerLine(title, 400);
    // Guards the cases below against a very wide fallback font: three characters must fit on one
    // line, and perLine + 2 must fit on two.
    ASSERT_GT(perLine, 3);

    title.setTitleData(QString(), repeatName(3), 1);
    ASSERT_EQ(title.lines().size(), 1);
    // One line makes the title 28 high and two lines make it 60, while the width stays at 400 in
    // both cases.
    EXPECT_EQ(title.size(), QSize(400, 28));
    EXPECT_EQ(title.firstLineX(), 0);

    // Exactly two full lines: no ellipsis.
    title.setTitleData(QString(), repeatName(perLine + 2), 1);
    // With 16 characters per line, the 18 characters split into 16 and 2, so the second line has
    // room to spare and needs no dots.
    ASSERT_EQ(title.lines().size(), 2);
    EXPECT_EQ(title.size(), QSize(400, 60));
    EXPECT_FALSE(title.lines().at(1).endsWith(QStringLiteral("...")));
    // Joining the lines gives the name back unchanged, so breaking neither loses a character nor
    // leaves a separator in the text.
    EXPECT_EQ(title.lines().join(QString()), repeatName(perLine + 2));

    // Far too long: the second line ends in "..." and the rest is dropped.
    title.setTitleData(QString(), repeatName(perLine * 3), 1);
    ASSERT_EQ(title.lines().size(), 2);
    EXPECT_TRUE(title.lines().at(1).endsWith(QStringLiteral("...")));
    // Counts the wide character alone, so the three dots can't hide a loss: fewer than perLine * 3
    // proves that text was really dropped.
    EXPECT_LT(title.lines().join(QString()).count(QChar(0x6570)), perLine * 3);
    EXPECT_EQ(title.size(), QSize(400, 60));
}

TEST(CourseCardTitle, TagAndBadgeNarrowTheFirstLine)
{
    CourseCardTitle title;
    struct Case
    {
        QString subject;
        int flag;
        int x;
    };
    // Flags 2 and 3 draw a tag that takes 58 px, and a non-empty subject draws a badge that takes
    // 30 px. The two add up, so the first case starts its text at 58 + 30 = 88, and with neither
    // the text starts at 0.
    const Case cases[] = {{QStringLiteral("数"), 2, 88},
                          {QString(), 3, 58},
                          {QStringLiteral("数"), 1, 30},
                          {QString(), 0, 0},
                          {QStringLiteral("音"), 1, 30}};
    for (const Case &c : cases) {
        title.setTitleData(c.subject, repeatName(40), c.flag);
        EXPECT_EQ(title.firstLineX(), c.x) << c.flag;
        // The 40 characters overfill the first line, so its length shows the width it was given.
        // With x = 88, 312 px remain, which at an advance of 24 is 13 characters instead of 16.
        EXPECT_EQ(title.lines().at(0).size(), charsPerLine(title, 400 - c.x)) << c.flag;
    }
}

TEST(CourseCardTitle, EmptyNameKeepsSizeAndStillDrawsTag)
{
    CourseCardTitle title;
    title.setTitleData(QString(), repeatName(80), 1);
    ASSERT_EQ(title.height(), 60);
    title.setTitleData(QStringLiteral("数"), QString(), 2);
    EXPECT_TRUE(title.lines().isEmpty());
    EXPECT_EQ(title.height(), 60);
    const QImage picture = title.picture().toImage();
    ASSERT_FALSE(picture.isNull());
    // The tag sits at 0..50 and the badge at 59..81 from y = 2.
    EXPECT_GT(qAlpha(picture.pixel(25, 14)), 0);
    EXPECT_GT(qAlpha(picture.pixel(70, 14)), 0);
    // This point lies beyond x = 88, where a name would start. A transparent pixel here shows that
    // nothing of the old long name is still painted.
    EXPECT_EQ(qAlpha(picture.pixel(300, 14)), 0);
}

// Hover and press change the style sheets only once a centre widget is set, but a press and
// release reports a click either way. The first half runs without content, the second with it.
TEST(CourseCardBaseWidget, LooksFollowTheMouseOnlyWithContent)
{
    CourseCardBaseWidget frame;
    QSignalSpy clicked(&frame, &CourseCardBaseWidget::clicked);
    const QString normal = QStringLiteral(
        "QFrame#shadowFrame{background:#FFFFFF;border-image:url(imageDir:/allCourse/courseBackground.png);"
        "border-radius:8px;}");
    // The enter event is sent by hand, so the result does not depend on where the real mouse
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&frame, &enter);
    QTest::mousePress(&frame, Qt::LeftButton);
    EXPECT_EQ(frame.shadowFrame()->styleSheet(), normal);
    QTest::mouseRelease(&frame, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("old"));
    frame.setCenterWidget(content);
    // The content loses its own object name because the pressed style selects it by
    // "QWidget#center"; under the old name that rule would not match it.
    EXPECT_EQ(content->objectName(), QStringLiteral("center"));
    // The frame keeps its first centre widget and ignores this one. Giving it the frame as parent
    // means it is still deleted with the frame.
    auto *second = new QWidget(&frame);
    frame.setCenterWidget(second);
    EXPECT_EQ(frame.centerWidget(), content);

    QApplication::sendEvent(&frame, &enter);
    EXPECT_EQ(frame.shadowFrame()->styleSheet(),
              QStringLiteral("QFrame#shadowFrame{background:#FFFFFF;"
                             "border-image:url(imageDir:/allCourse/courseBackgroundHover.png);border-radius:8px;}"));
    QTest::mousePress(&frame, Qt::LeftButton);
    // The pressed look goes on the centre widget, with a grey background, and not on the shadow
    // frame that carries the hover look.
    EXPECT_EQ(content->styleSheet(),
              QStringLiteral("QWidget#center{background:#E6E6E6;"
                             "border-image:url(imageDir:/allCourse/courseBackgroundHover.png);border-radius:8px;}"));
    // A release outside the frame still counts, and goes back to normal.
    QTest::mouseRelease(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
    EXPECT_EQ(frame.shadowFrame()->styleSheet(), normal);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(CourseCardItem, ShowsHeaderDateLineAndTeachers)
{
    CourseCardItem card;
    card.setCourseData(course(0));
    ASSERT_NE(card.title(), nullptr);
    EXPECT_EQ(card.title()->toolTip(), QStringLiteral("小学数学思维提升班"));
    EXPECT_EQ(card.title()->courseTypeFlag(), 2);
    // The label is found by its object name, so renaming "startToEnd" in the card breaks this
    // lookup.
    auto *dateLine = card.header()->findChild<QLabel *>(QStringLiteral("startToEnd"));
    ASSERT_NE(dateLine, nullptr);
    EXPECT_EQ(dateLine->text(), QStringLiteral("01月01日-03月01日·共12讲"));

    // Teacher, tutor and the closing stretch.
    ASSERT_EQ(card.teacherRow()->count(), 3);
    // Item 1 is the tutor. Item 2 is the stretch, whose widget() is null, so it can't be searched
    // in the same way.
    const QList<QLabel *> labels = card.teacherRow()->itemAt(1)->widget()->findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : labels)
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("学习师")));
    EXPECT_TRUE(texts.contains(QStringLiteral("李思思学"))) << texts.join(',').toStdString();
    EXPECT_EQ(card.photoIconCount(), 2);

    // Rebuilding in place: one content widget, one click connection.
    QWidget *content = card.centerWidget();
    card.setCourseData(course(2));
    EXPECT_EQ(card.centerWidget(), content);
    EXPECT_EQ(card.title()->name(), QStringLiteral("语文阅读"));
    QSignalSpy ids(&card, &CourseCardItem::sglCourseID);
    clickWidget(&card);
    // Both fills ran before this click. If each of them had connected the click anew, two ids
    // would arrive here.
    EXPECT_EQ(ids.count(), 1);
}

// QLabel and tool tips guess by default whether a string is rich text, so a name that looks like
// HTML would be rendered, image included, unless the card prevents it. The course name, a teacher
// and an assistant are all tried.
TEST(CourseCardItem, MarkupInServerNamesIsShownAsText)
{
    const QString hostile = QStringLiteral("<h1 style=\"color:red\">大标题</h1><img src=\"file:///etc/hosts\">");
    QJsonObject data = course(0);
    data["courseName"] = hostile;
    data["teachers"] = QJsonArray{QJsonObject{{"name", "<b>王</b>"}, {"id", "t1"}}};
    // This id is a number while the teacher's is a string, so the card is filled with both kinds.
    data["assistants"] = QJsonArray{QJsonObject{{"name", "<font color=red>李</font>"}, {"id", 20}}};
    CourseCardItem card;
    card.setCourseData(data);
    EXPECT_EQ(testsupport::labelsShowingMarkup(&card), QStringList());
    EXPECT_EQ(testsupport::shownToolTip(card.title()->toolTip()), hostile);
    // name() returns the raw string from the data; any change made for display must not reach it.
    EXPECT_EQ(card.title()->name(), hostile);
}

TEST(CourseCardItem, EmptyPersonsAndEmptyCourse)
{
    CourseCardItem card;
    QJsonObject c = course(0);
    c.insert(QStringLiteral("teachers"), QJsonArray{QJsonObject{{"name", ""}, {"id", "9"}}});
    c.remove(QStringLiteral("assistants"));
    card.setCourseData(c);
    ASSERT_EQ(card.teacherRow()->count(), 2); // an empty person widget still takes a place
    // The unnamed teacher has a widget in the row but no photo icon, so the two counts differ on
    // purpose.
    EXPECT_EQ(card.photoIconCount(), 0);

    CourseCardItem blank;
    // An empty object must not crash the card: no header is built, the status reads 0 and the
    // lesson area shows its blank page.
    blank.setCourseData(QJsonObject());
    EXPECT_EQ(blank.header(), nullptr);
    EXPECT_EQ(blank.courseStatus(), 0);
    EXPECT_EQ(blank.lessonArea()->currentIndex(), CourseCardItem::BlankPage);
    // With no persons at all, the one item left in the row is the closing stretch.
    ASSERT_EQ(blank.teacherRow()->count(), 1);
}

TEST(CourseCardItem, ClickSelectsCourse)
{
    // Dynamic properties on the application outlive a test. An invalid QVariant removes this one,
    // which is why the dot below carries an empty "ryid".
    qApp->setProperty("ryId", QVariant());
    CourseCardItem card;
    card.setCourseData(course(1));
    QSignalSpy ids(&card, &CourseCardItem::sglCourseID);
    QSignalSpy dots(&card, &CourseCardItem::sglAddDot);
    clickWidget(&card);
    ASSERT_EQ(ids.count(), 1);
    EXPECT_EQ(ids.at(0).at(0).toString(), QStringLiteral("102"));
    // The click also stores the id on the application, where code without a connection to the card
    // can read it.
    EXPECT_EQ(qApp->property("courseId").toString(), QStringLiteral("102"));
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_56"));
    // The data is compared as one string, so the order of the keys, the quoted id and the absence
    // of spaces all count.
    EXPECT_EQ(dots.at(0).at(1).toString(), QStringLiteral("{\"courseId\":\"102\",\"ryid\":\"\"}"));
}

TEST(CourseCardItem, TeacherPhotoFollowsDownloadWithSanitisedName)
{
    testsupport::TempDir temp;
    const QString pictures = QString::fromStdString(temp.file("pictureDir"));
    QDir().mkpath(pictures);
    // Search paths hold for the whole process. This one is set before any card looks for a photo
    // and cleared at the end, so later tests do not resolve into this test's folder.
    QDir::setSearchPaths(QStringLiteral("pictureDir"), {pictures});

    CourseCardItem card;
    card.setCourseData(course(0));
    // "t.1" + "王.老师": dots replaced, so readers keying by "name up to the
    // first dot" still find the photo.
    const QString path = CourseCardItem::photoPath(QStringLiteral("t.1"), QStringLiteral("王.老师"));
    EXPECT_EQ(path, pictures + QStringLiteral("/t_1王_老师.png"));
    // An icon is looked up by the photo's file name without folder and extension, so "t_1王_老师.png"
    // is found as "t_1王_老师".
    AHighDefinitionIcon *icon = card.photoIcon(QStringLiteral("t_1王_老师"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));

    // Another teacher's photo and a missing file change nothing.
    const QString other = pictures + QStringLiteral("/31Anna.png");
    ASSERT_TRUE(writePicture(other, Qt::red));
    card.slotDownloadFinished(QJsonObject{{"dest", other}});
    // Has to stay ahead of the second writePicture: the path is already the right one, but without
    // a file on disk the icon keeps its default picture.
    card.slotDownloadFinished(QJsonObject{{"dest", path}});
    EXPECT_EQ(icon->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));

    ASSERT_TRUE(writePicture(path, Qt::blue));
    card.slotDownloadFinished(QJsonObject{{"dest", path}});
    EXPECT_EQ(icon->iconPath(), path);

    // A card built after the download finds the file at once.
    CourseCardItem later;
    later.setCourseData(course(0));
    EXPECT_EQ(later.photoIcon(QStringLiteral("t_1王_老师"))->iconPath(), path);
    QDir::setSearchPaths(QStringLiteral("pictureDir"), {});
}

TEST(CourseCardLessonArea, PageForEachStatusAndLiveState)
{
    // The two times lie 30 minutes apart so that the label shows which one was used: the expected
    // 18:00 is assistantLessonStartTime, not lessonStartTime.
    const qint64 start = localMs(2026, 3, 4, 18, 30);
    const qint64 review = localMs(2026, 3, 4, 18, 0);
    struct Case
    {
        int status;
        int live;
        bool empty;
        int page;
        QString text;
    };
    // Course status comes first: 3, 4 and 5 show their own text whatever the live state. With
    // status 1, live 2 and 6 give the live page, 1 the time page, and 3 and 5 a blank one. Status
    // 2 shows the time even at live 6.
    const Case cases[] = {
        {1, 2, false, CourseCardItem::LivePage, QStringLiteral("第5讲：去上课")},
        {1, 6, false, CourseCardItem::LivePage, QStringLiteral("第5讲：直播中")},
        {1, 1, false, CourseCardItem::LessonTimePage, QStringLiteral("第5讲：03月04日 18:00")},
        {2, 6, false, CourseCardItem::LessonTimePage, QStringLiteral("第5讲：03月04日 18:00")},
        {1, 3, false, CourseCardItem::BlankPage, QString()},
        {1, 5, false, CourseCardItem::BlankPage, QString()},
        {3, 2, false, CourseCardItem::StatusPage, QStringLiteral("已结课")},
        {4, 2, false, CourseCardItem::StatusPage, QStringLiteral("已退课")},
        {5, 6, false, CourseCardItem::StatusPage, QStringLiteral("退费中")},
        {1, 2, true, CourseCardItem::BlankPage, QString()},
    };
    for (const Case &c : cases) {
        QJsonObject lesson{{"diyLessonId", "D5"},
                           {"lessonLiveStatus", c.live},
                           {"lessonNum", 5},
                           {"lessonStartTime", start},
                           {"assistantLessonStartTime", review}};
        QJsonObject data = course(0);
        data.insert(QStringLiteral("userCourseStatus"), c.status);
        // The empty object has to be inserted explicitly; leaving the key alone would keep the
        // next lesson that course(0) brings along.
        data.insert(QStringLiteral("nextLesson"), c.empty ? QJsonObject() : lesson);
        CourseCardItem card;
        card.setCourseData(data);
        const int page = card.lessonArea()->currentIndex();
        EXPECT_EQ(page, c.page) << c.status << "/" << c.live;
        if (page == CourseCardItem::LivePage) {
            EXPECT_EQ(card.nextLessonText()->text(), c.text);
            // Takes what follows the full-width colon, so "第5讲：去上课" gives "去上课" and one table
            // entry serves both the label and the button.
            EXPECT_EQ(card.liveButtonText()->text(), c.text.section(QStringLiteral("："), 1));
            EXPECT_EQ(card.liveIcon()->state(), QMovie::Running);
        } else {
            // The animation may run on the live page only. The comparison accepts a paused movie
            // as well as a stopped one.
            EXPECT_NE(card.liveIcon()->state(), QMovie::Running);
        }
        if (page == CourseCardItem::LessonTimePage) {
            EXPECT_EQ(card.lessonTimeText()->text(), c.text);
        }
        if (page == CourseCardItem::StatusPage) {
            EXPECT_EQ(card.statusText()->text(), c.text);
        }
        if (!c.empty) {
            // The area carries the lesson id as its object name on every page, the status and
            // blank ones included.
            EXPECT_EQ(card.lessonArea()->objectName(), QStringLiteral("D5"));
        }
    }
}

TEST(CourseCardLessonArea, LiveButtonStoresPropertiesAndEmitsLesson)
{
    qApp->setProperty("signCloseTime", QVariant());
    CourseCardItem card;
    card.setCourseData(course(0));
    ASSERT_EQ(card.lessonArea()->currentIndex(), CourseCardItem::LivePage);
    // The review start wins over the lesson start.
    EXPECT_EQ(card.signCloseTime(), 1767263400000LL);

    QSignalSpy living(&card, &CourseCardItem::requestForLiving);
    card.liveButton()->click();
    // The second click must send the same lesson again, so the first may neither disable the
    // button nor use up the stored lesson.
    card.liveButton()->click();
    ASSERT_EQ(living.count(), 2);
    EXPECT_EQ(living.at(0).at(0).toJsonObject(), course(0).value("nextLesson").toObject());
    EXPECT_EQ(living.at(1).at(0).toJsonObject(), living.at(0).at(0).toJsonObject());
    EXPECT_EQ(qApp->property("signCloseTime").toLongLong(), 1767263400000LL);
    // The type is checked as well as the value: milliseconds of this size, about 1.7e12, do not
    // fit in a 32-bit int, which ends near 2.1e9.
    EXPECT_EQ(qApp->property("signCloseTime").userType(), QMetaType::LongLong);
    EXPECT_EQ(qApp->property("courseId").toString(), QStringLiteral("101"));
}

TEST(CourseCardLessonArea, NoStartTimeMeansNoEntry)
{
    QJsonObject data = course(0);
    data.insert(QStringLiteral("nextLesson"),
                QJsonObject{{"diyLessonId", "X"}, {"lessonLiveStatus", 2}, {"lessonNum", 1}});
    CourseCardItem card;
    card.setCourseData(data);
    // The page depends on the live status alone, so the button is shown although it will do
    // nothing; -1 stands for "no start time".
    ASSERT_EQ(card.lessonArea()->currentIndex(), CourseCardItem::LivePage);
    QSignalSpy living(&card, &CourseCardItem::requestForLiving);
    card.liveButton()->click();
    EXPECT_EQ(living.count(), 0);
    EXPECT_EQ(card.signCloseTime(), -1);

    // Each next lesson has its own time: never an earlier lesson's.
    card.setNextLesson(
        QJsonObject{{"diyLessonId", "Y"}, {"lessonLiveStatus", 2}, {"lessonNum", 2}, {"lessonStartTime", 1000}});
    EXPECT_EQ(card.signCloseTime(), 1000);
    card.setNextLesson(QJsonObject{{"diyLessonId", "Z"}, {"lessonLiveStatus", 6}, {"lessonNum", 3}});
    EXPECT_EQ(card.signCloseTime(), -1);
    card.liveButton()->click();
    // Lesson Y, the one with a time, is never clicked, so a count of 0 covers the clicks on X and
    // Z.
    EXPECT_EQ(living.count(), 0);
}

TEST(CourseCardLessonArea, SignCloseTimeIsTheCurrentNextLessonsOwn)
{
    // Cleared first, so the value read at the end can only come from the click in this test.
    qApp->setProperty("signCloseTime", QVariant());
    CourseCardItem card;
    card.setCourseData(course(0));
    ASSERT_EQ(card.signCloseTime(), 1767263400000LL); // review start of the first lesson
    // The next lesson has no review start: its own lesson start counts, not
    // the previous lesson's review start.
    const QJsonObject next{
        {"diyLessonId", "L101-4"}, {"lessonLiveStatus", 2}, {"lessonNum", 4}, {"lessonStartTime", 1767350000000LL}};
    card.setNextLesson(next);
    EXPECT_EQ(card.signCloseTime(), 1767350000000LL);
    QSignalSpy living(&card, &CourseCardItem::requestForLiving);
    card.liveButton()->click();
    ASSERT_EQ(living.count(), 1);
    EXPECT_EQ(living.at(0).at(0).toJsonObject(), next);
    EXPECT_EQ(qApp->property("signCloseTime").toLongLong(), 1767350000000LL);
}

TEST(CourseCardLessonArea, LiveStatusUpdates)
{
    CourseCardItem card;
    card.setCourseData(course(0));
    EXPECT_TRUE(card.isNextLesson(QStringLiteral("L101-3")));
    // An empty id must not match, or an update that carries no lesson id would be taken for this
    // card's lesson.
    EXPECT_FALSE(card.isNextLesson(QString()));
    EXPECT_FALSE(card.isNextLesson(QStringLiteral("other")));

    card.updateLessonLiveStatus(6);
    EXPECT_EQ(card.liveButtonText()->text(), QStringLiteral("直播中"));
    EXPECT_EQ(card.liveIcon()->state(), QMovie::Running);
    EXPECT_EQ(card.nextLesson().value("lessonLiveStatus").toInt(), 6);
    // Both values are refused: the stored status stays at the 6 set above. They lie just outside
    // the 1 to 6 that the tests use.
    for (int bad : {0, 7}) {
        card.updateLessonLiveStatus(bad);
        EXPECT_EQ(card.nextLesson().value("lessonLiveStatus").toInt(), 6);
    }
    card.updateLessonLiveStatus(1);
    EXPECT_EQ(card.lessonArea()->currentIndex(), CourseCardItem::LessonTimePage);

    CourseCardItem noKey;
    QJsonObject data = course(0);
    // The lesson has no lessonLiveStatus. An update changes that key only where it exists, so
    // nothing is added and the page stays blank.
    data.insert(QStringLiteral("nextLesson"), QJsonObject{{"diyLessonId", "Q"}, {"lessonNum", 1}});
    noKey.setCourseData(data);
    noKey.updateLessonLiveStatus(2);
    EXPECT_FALSE(noKey.nextLesson().contains(QStringLiteral("lessonLiveStatus")));
    EXPECT_EQ(noKey.lessonArea()->currentIndex(), CourseCardItem::BlankPage);
}
