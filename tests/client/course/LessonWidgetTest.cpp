// The course detail page filled from a course-detail fixture: the lesson
// catalogue, the current lesson, status updates, tabs, teachers, WeChat.
#include "CourseTestSupport.h"

#include <trellis/AHighDefinitionIcon.h>
#include "widgets/ATabLabel.h"
#include "widgets/ATabWidget.h"
#include "course/LearningFilesItem.h"
#include "course/LearningFilesWidget.h"
#include "home/LessonItemWidget.h"
#include "course/LessonWidget.h"
#include <trellis/PopupBtn.h>
#include "home/QRCodeWidget.h"
#include "home/TitleWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

using namespace coursetest;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// The fixture holds a whole server answer. Its "data" object is the part that setCourseData takes,
// so the tests get the course without the envelope around it.
QJsonObject courseFixture()
{
    return fixture(QStringLiteral("courseDetail.json")).value("data").toObject();
}

// Cuts the course down to its first statuses.size() lessons and gives lesson i the status at i, so
// {4, 1, 6} yields three lessons. An empty list yields a course whose "list" is an empty array.
// The course comes in by value, so the caller's object stays as it was. The list must not be
// longer than the fixture's lessons: past the end, at(i) gives an undefined value and the entry
// would hold nothing but a status.
QJsonObject withLessons(QJsonObject course, const QList<int> &statuses)
{
    QJsonArray lessons = course.value("list").toArray();
    QJsonArray picked;
    for (int i = 0; i < statuses.size(); ++i) {
        QJsonObject lesson = lessons.at(i).toObject();
        lesson["lessonLiveStatus"] = statuses.at(i);
        picked.append(lesson);
    }
    course["list"] = picked;
    return course;
}

// Clicks the label that stands for the given content widget, so the tab changes by the label's own
// click handling and not by setCurrentIndex. When no label matches, nothing is clicked and nothing
// fails here, so callers check currentIndex afterwards.
void clickTab(ATabWidget *tabs, QWidget *content)
{
    for (ATabLabel *label : tabs->findChildren<ATabLabel *>())
        if (label->content() == content)
            label->click();
}

// The selected tab is told from the others by the style of its "line" label: the tests look for
// #1ED278 on the selected tab and "transparent" on the other. The tab must have a child label of
// that name, since the result of findChild is used directly.
QString lineStyle(QWidget *tab)
{
    return tab->findChild<QLabel *>(QStringLiteral("line"))->styleSheet();
}

// GoogleTest builds a new fixture object for each test, so every test starts with a page that has
// not been filled. A test that sets application properties or search paths has to reset them
// itself, because those outlive the page.
class LessonWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The page must be shown before the checks: isVisible() on a child is false as long as one
        // of its ancestors is hidden. The fixed size keeps the layout and the scroll range the
        // same for each test.
        page.resize(1280, 800);
        page.show();
    }
    // A row's object name is the course id followed by the lesson's diyLessonId, as "9001" and
    // "L01" give "9001L01". Comparing the list of names therefore checks the count, the identity
    // and the order of the rows in one step.
    QStringList rowNames() const
    {
        QStringList names;
        for (LessonItemWidget *row : page.lessonRows())
            names << row->objectName();
        return names;
    }
    LessonWidget page;
};

} // namespace

TEST_F(LessonWidgetTest, OneRowPerLessonWithTheHeaderOfTheCourse)
{
    const QJsonObject course = courseFixture();
    page.setCourseData(course);

    QStringList expected;
    // The number is padded with zeros to two digits, so 1 gives "9001L01" and 12 gives "9001L12".
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("9001L%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(rowNames(), expected);
    for (LessonItemWidget *row : page.lessonRows())
        EXPECT_EQ(row->height(), LessonWidget::RowHeight);
    EXPECT_EQ(page.courseId(), QStringLiteral("9001"));
    EXPECT_EQ(page.getCourseName(), QStringLiteral("五年级数学 秋季系统班"));
    EXPECT_EQ(page.courseNameLabel()->toolTip(), page.getCourseName());
    // The expected dates are worked out from the fixture's milliseconds in local time, so the
    // check does not depend on the time zone of the machine. Going through QVariant accepts the
    // time as a number or as a string of digits.
    const auto day = [&](const char *key) {
        return QDateTime::fromMSecsSinceEpoch(course.value(key).toVariant().toLongLong())
            .toString(QStringLiteral("MM月dd日"));
    };
    EXPECT_EQ(page.courseInfoLabel()->text(),
              day("courseStartTime") + QStringLiteral("—") + day("courseEndTime") + QStringLiteral("·12次课"));

    // The footer closes the catalogue.
    const QList<QLabel *> labels = page.listContent()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == QStringLiteral("没有更多课程了"); }));
    // Twelve rows, and two more layout items that are there with or without lessons: the stretch
    // and the footer.
    EXPECT_EQ(page.listLayout()->count(), 12 + 2);

    // Teachers, tutors (a nameless one gets an empty item) and the WeChat button.
    const QStringList keys = page.teacherIcons().keys();
    // The icons are kept under the id joined to the name. The nameless tutor has no key here,
    // which is why two keys are the whole list.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("501王大明"), QStringLiteral("601李小红")}));
    const QList<QLabel *> teacherLabels = page.teacherRow()->findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : teacherLabels)
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("主讲")));
    EXPECT_TRUE(texts.contains(QStringLiteral("学习师")));
    EXPECT_TRUE(page.weChatButton()->isVisible());
    EXPECT_EQ(page.weChatText()->text(), QStringLiteral("添加老师微信"));
    EXPECT_TRUE(page.materialsTab()->isVisible());

    // A second course replaces rows and teachers.
    QJsonObject other = withLessons(course, {1, 1});
    other["teachers"] = QJsonArray{QJsonObject{{"name", QStringLiteral("赵老师")}, {"id", 9}}};
    other["assistants"] = QJsonArray();
    other.remove("coursePreparation");
    page.setCourseData(other);
    EXPECT_EQ(rowNames(), (QStringList{"9001L01", "9001L02"}));
    EXPECT_EQ(page.teacherIcons().keys(), QStringList{QStringLiteral("9赵老师")});
    // findChildren also returns widgets that are merely waiting for deleteLater, so a count of one
    // means the earlier icons have left the row by the time setCourseData returns.
    EXPECT_EQ(page.teacherRow()->findChildren<AHighDefinitionIcon *>().size(), 1);
    EXPECT_FALSE(page.weChatButton()->isVisible());

    const QImage shot = saveScreenshot(&page, QStringLiteral("course-detail-short.png"));
    EXPECT_TRUE(hasContent(shot));
}

TEST_F(LessonWidgetTest, RowsStopAtTheBound)
{
    QJsonObject course = courseFixture();
    const QJsonObject model = course.value("list").toArray().first().toObject();
    QJsonArray lessons;
    // A hundred lessons more than the page accepts, each with its own id, so the names show which
    // ones were kept. The first MaxLessonRows stay, N0 up to N followed by MaxLessonRows - 1, and
    // the rest at the end are dropped.
    for (int i = 0; i < LessonWidget::MaxLessonRows + 100; ++i) {
        QJsonObject lesson = model;
        lesson["diyLessonId"] = QStringLiteral("N%1").arg(i);
        lessons.append(lesson);
    }
    course["list"] = lessons;
    page.setCourseData(course);
    const QStringList names = rowNames();
    ASSERT_EQ(names.size(), LessonWidget::MaxLessonRows);
    EXPECT_EQ(names.first(), QStringLiteral("9001N0"));
    EXPECT_EQ(names.last(), QStringLiteral("9001N%1").arg(LessonWidget::MaxLessonRows - 1));
}

TEST_F(LessonWidgetTest, MarkupInServerNamesIsShownAsText)
{
    // QLabel in its default text format and QToolTip both render a string that looks like HTML as
    // rich text. A name from the server could then change the page's look or load a local image.
    // The course name, a teacher's name and a lesson's name each carry markup here.
    const QString hostile = QStringLiteral("<h1 style=\"color:red\">大课</h1><img src=\"file:///etc/hosts\">");
    QJsonObject course = courseFixture();
    course["courseName"] = hostile;
    QJsonArray teachers = course.value("teachers").toArray();
    QJsonObject teacher = teachers.at(0).toObject();
    teacher["name"] = QStringLiteral("<b>王大明</b>");
    // Objects taken out of a QJsonArray are copies, so the changed teacher goes back into the
    // array and the array back into the course. The lesson below needs the same two steps.
    teachers[0] = teacher;
    course["teachers"] = teachers;
    QJsonArray lessons = course.value("list").toArray();
    QJsonObject lesson = lessons.at(0).toObject();
    lesson["lessonName"] = QStringLiteral("<font size=7 color=red>第1课</font>");
    lessons[0] = lesson;
    course["list"] = lessons;
    page.setCourseData(course);
    EXPECT_EQ(testsupport::labelsShowingMarkup(&page), QStringList());
    // The tool tip is compared by what the user gets to see, which has to be the name letter for
    // letter, tags included.
    EXPECT_EQ(testsupport::shownToolTip(page.courseNameLabel()->toolTip()), hostile);
}

TEST_F(LessonWidgetTest, TheCurrentLessonIsMarkedAndScrolledTo)
{
    page.setCourseData(courseFixture());
    QApplication::processEvents();
    // SetUp has already shown the page, so it is hidden and shown again to have the show handling
    // run with the lessons in place. The expectations on the anchor and on the content height
    // below describe the state after that.
    page.hide();
    page.show();
    const QList<LessonItemWidget *> rows = page.lessonRows();
    ASSERT_EQ(rows.size(), 12);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i)->anchorFrame() && rows.at(i)->anchorFrame()->isVisible(), i == 7) << i;

    QScrollBar *bar = page.listScroll()->verticalScrollBar();
    // The scroll range is settled while events are processed. With a maximum of 0 the expected
    // value would be 0 as well, and the comparison would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->maximum() > 0; }));
    page.scrollToCurrentLesson();
    const int y = 7 * 16 + 90 * 8;
    // For the row at index 7, y is 112 + 720 = 832. The bar is expected at the same share of its
    // maximum as y has of the content height, cut to a whole number. With a content height of 1422
    // that is about 58.5 percent, so a maximum of 1000 would give 585.
    EXPECT_EQ(bar->value(), int(double(bar->maximum()) * y / page.listContent()->height()));
    EXPECT_GT(bar->value(), 0);
    // After a show the content is one row taller than while filling.
    EXPECT_EQ(page.listContent()->height(), qMax(13 * 106 + 44, page.listScroll()->height()));

    const QImage shot = saveScreenshot(&page, QStringLiteral("course-detail.png"));
    EXPECT_TRUE(hasContent(shot));
}

TEST_F(LessonWidgetTest, ANotStartedLessonIsTheTargetWithoutAnAnchor)
{
    // The first lesson with status 1 is the target; the later live one
    // gets no anchor. A target at the top keeps the scroll position.
    page.setCourseData(withLessons(courseFixture(), {4, 1, 6, 1, 1, 1, 1, 1, 1, 1}));
    page.hide();
    page.show();
    for (LessonItemWidget *row : page.lessonRows())
        EXPECT_FALSE(row->anchorFrame() && row->anchorFrame()->isVisible()) << row->objectName().toStdString();
    EXPECT_EQ(page.listScroll()->verticalScrollBar()->value(), 0);

    // Without lessons: only the stretch and the footer.
    page.setCourseData(withLessons(courseFixture(), {}));
    EXPECT_TRUE(page.lessonRows().isEmpty());
    EXPECT_EQ(page.listLayout()->count(), 2);
    EXPECT_EQ(page.listScroll()->verticalScrollBar()->value(), 0);
}

TEST_F(LessonWidgetTest, StatusUpdatesReachTheNamedRow)
{
    page.setCourseData(courseFixture());
    // The row is looked up once and its pointer is used again after the update, so the update has
    // to change this row in place. Rebuilding the list would leave the pointer dangling.
    LessonItemWidget *row = page.listContent()->findChild<LessonItemWidget *>(QStringLiteral("9001L09"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getLiveStatus(), 1);

    // Status 4 turns the row from a lesson to come into one with a replay: the stack moves to the
    // replay page and its button can be clicked.
    page.updateLessonLiveStatus(QStringLiteral("9001L09"), 4);
    EXPECT_EQ(row->getLiveStatus(), 4);
    EXPECT_EQ(row->statusStack()->currentIndex(), LessonItemWidget::ReplayPage);
    EXPECT_EQ(row->replayButton()->text(), QStringLiteral("看回放"));
    EXPECT_TRUE(row->replayButton()->isEnabled());

    page.updateLessonLiveStatus(QStringLiteral("9001L10"), 6);
    EXPECT_EQ(page.listContent()->findChild<LessonItemWidget *>(QStringLiteral("9001L10"))->getLiveStatus(), 6);
    page.updateLessonLiveStatus(QStringLiteral("nobody"), 4);
    // The name has to match as a whole. "9001L1" is the beginning of "9001L10", "9001L11" and
    // "9001L12", and a search by prefix would change one of them. An unknown name such as "nobody"
    // is passed over without effect.
    page.updateLessonLiveStatus(QStringLiteral("9001L1"), 4);
    EXPECT_EQ(page.listContent()->findChild<LessonItemWidget *>(QStringLiteral("9001L11"))->getLiveStatus(), 1);
}

TEST_F(LessonWidgetTest, MaterialsTabFollowsMaterialShow)
{
    QJsonObject course = courseFixture();
    // The flag is tried in three forms on the same page: the number 0 hides the tab, the string
    // "1" shows it again, and a missing key hides it. The catalogue tab is there even when the
    // materials tab is not.
    course["materialShow"] = 0;
    page.setCourseData(course);
    EXPECT_FALSE(page.materialsTab()->isVisible());
    EXPECT_TRUE(page.catalogueTab()->isVisible());
    course["materialShow"] = "1";
    page.setCourseData(course);
    EXPECT_TRUE(page.materialsTab()->isVisible());
    course.remove("materialShow");
    page.setCourseData(course);
    EXPECT_FALSE(page.materialsTab()->isVisible());
}

TEST_F(LessonWidgetTest, RowsRequestsAndDotsAreRelayed)
{
    page.setCourseData(courseFixture());
    QSignalSpy living(&page, &LessonWidget::requestForLivingSignal);
    QSignalSpy replay(&page, &LessonWidget::requestForReplaySignal);
    QSignalSpy dots(&page, &LessonWidget::addDotSignal);
    LessonItemWidget *row = page.lessonRows().at(7);
    const QJsonObject lesson{{"diyLessonId", "L08"}};
    // The row's signals are emitted directly, so the test depends neither on the status of the
    // lesson nor on which button the row offers for it. The lesson object must come out of the
    // page's signal unchanged.
    emit row->requestForLiving(lesson);
    emit row->requestForReplay(lesson);
    emit row->addDotSignal(QStringLiteral("E1"), QStringLiteral("v"));
    ASSERT_EQ(living.count(), 1);
    EXPECT_EQ(living.at(0).at(0).toJsonObject(), lesson);
    EXPECT_EQ(replay.count(), 1);
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("E1"));

    // Rows of an earlier fill are gone and relay nothing.
    page.setCourseData(withLessons(courseFixture(), {1}));
    // One child is left, so the twelve earlier rows are out of the list content as soon as the new
    // fill returns.
    EXPECT_EQ(page.listContent()->findChildren<LessonItemWidget *>().size(), 1);
}

TEST_F(LessonWidgetTest, BackButtonLeavesTheLessonMaterialsFirst)
{
    page.setCourseData(courseFixture());
    page.setLearningFiles(QJsonObject{{"courseName", page.getCourseName()},
                                      {"response", fixture(QStringLiteral("learningMaterial.json"))}});
    QSignalSpy back(&page, &LessonWidget::returnSignal);
    EXPECT_TRUE(lineStyle(page.catalogueTab()).contains("#1ED278"));

    clickTab(page.tabs(), page.materialsTab());
    ASSERT_EQ(page.tabs()->currentIndex(), 1);
    EXPECT_TRUE(lineStyle(page.materialsTab()).contains("#1ED278"));
    EXPECT_TRUE(lineStyle(page.catalogueTab()).contains("transparent"));
    // Opens the page of one lesson inside the materials tab. The back button now has two levels to
    // leave: first this lesson's files, then the course page.
    page.filesWidget()->findRow(QStringLiteral("21"))->nextButton()->click();
    ASSERT_EQ(page.filesWidget()->getCurrentIndex(), LearningFilesWidget::LessonPage);
    const QImage shot = saveScreenshot(&page, QStringLiteral("course-materials-lesson.png"));
    EXPECT_TRUE(hasContent(shot));

    // The first click is used up by the files widget, which goes back from the lesson to the
    // course materials. returnSignal must stay silent, or the user would be thrown out of the
    // course one step too early.
    page.backButton()->click();
    EXPECT_EQ(back.count(), 0);
    EXPECT_EQ(page.filesWidget()->getCurrentIndex(), LearningFilesWidget::CoursePage);
    EXPECT_TRUE(hasContent(saveScreenshot(&page, QStringLiteral("course-materials.png"))));

    // Nothing is open inside the materials tab any more, so this click leaves the page. It also
    // puts the catalogue in front, so that the next visit starts there.
    page.backButton()->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(page.tabs()->currentIndex(), 0);
    EXPECT_TRUE(lineStyle(page.catalogueTab()).contains("#1ED278"));
    EXPECT_TRUE(lineStyle(page.materialsTab()).contains("transparent"));
}

TEST_F(LessonWidgetTest, DownloadRequestsOfTheMaterialsTabAreRelayed)
{
    testsupport::TempDir tmp;
    // The destinations of the rows are built from this property, so it is set before the learning
    // files are handed over. It belongs to the application and not to the page, and an invalid
    // QVariant at the end removes it again.
    qApp->setProperty("learningFilesPath", qstr(tmp.file("learning")));
    page.setCourseData(courseFixture());
    page.setLearningFiles(QJsonObject{{"courseName", page.getCourseName()},
                                      {"response", fixture(QStringLiteral("learningMaterial.json"))}});
    QSignalSpy start(&page, &LessonWidget::signalStartDownload);
    QSignalSpy pause(&page, &LessonWidget::signalDownloadPause);
    LearningFilesItem *row = page.filesWidget()->findRow(QStringLiteral("11"));
    row->actionButton()->click();
    ASSERT_EQ(start.count(), 1);
    const QJsonObject task = start.at(0).at(0).toJsonObject();
    EXPECT_EQ(task.value("id").toString(), QStringLiteral("11"));

    // No network takes part: the notices are fed in by hand with the task that the start signal
    // carried. The page has to find the row from that task, so its contents must go back
    // unchanged.
    page.onDownloadWait(task);
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("等待中..."));
    // The row is brought to a running download before it is paused. The pause signal must then
    // carry the same task that was started.
    page.onDownloadProgress(task, 12, QString());
    row->pauseButton()->click();
    ASSERT_EQ(pause.count(), 1);
    EXPECT_EQ(pause.at(0).at(0).toJsonObject(), task);
    page.onDownloadPaused(task);
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("下载"));
    page.onDownloadFinished(true, task);
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("打开"));
    qApp->setProperty("learningFilesPath", QVariant());
}

TEST_F(LessonWidgetTest, TeacherPhotoArrivesAfterItsDownload)
{
    testsupport::TempDir tmp;
    const QString pictures = qstr(tmp.file("pictures"));
    QDir().mkpath(pictures);
    // Search paths are global to the process. The prefix is set before the first fill, because a
    // fill looks for photos already on disk, and it is cleared at the end so that later tests do
    // not look in a deleted folder.
    QDir::setSearchPaths(QStringLiteral("pictureDir"), {pictures});
    page.setCourseData(courseFixture());
    AHighDefinitionIcon *icon = page.teacherIcons().value(QStringLiteral("501王大明"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));

    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The file is named after the icon's key, the id joined to the name, with .png added. That
    // name is how a finished download is matched to its teacher.
    const QString dest = pictures + QStringLiteral("/501王大明.png");
    ASSERT_TRUE(picture.save(dest));
    // A finished file that belongs to no teacher leaves the icons alone. The real photo already
    // lies on disk at this point, so the unchanged default also shows that this notice did not
    // make the page look for it.
    page.slotDownloadFinished(QJsonObject{{"dest", pictures + QStringLiteral("/nobody.png")}});
    EXPECT_EQ(icon->iconPath(), QStringLiteral(":/images/defaultPhoto.png"));
    page.slotDownloadFinished(QJsonObject{{"dest", dest}});
    EXPECT_EQ(icon->iconPath(), dest);

    // A page filled after the download shows the photo at once.
    page.setCourseData(courseFixture());
    EXPECT_EQ(page.teacherIcons().value(QStringLiteral("501王大明"))->iconPath(), dest);
    QDir::setSearchPaths(QStringLiteral("pictureDir"), {});
}

TEST_F(LessonWidgetTest, WeChatRequestsAreLimitedAndTheAnswerShowsThePopup)
{
    qApp->setProperty("courseId", "9001");
    page.setCourseData(courseFixture());
    // Shortens the lock after a request to 100 ms, so that the wait further down is brief. The
    // toast text is fixed and goes on speaking of five seconds.
    page.setWeChatInterval(100);
    QSignalSpy request(&page, &LessonWidget::signalAddTeacherWeChat);
    QSignalSpy toast(&page, &LessonWidget::signalShowToast);
    QSignalSpy dots(&page, &LessonWidget::addDotSignal);

    page.weChatButton()->click();
    ASSERT_EQ(request.count(), 1);
    EXPECT_EQ(request.at(0).at(0).toString(), QStringLiteral("9001"));
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_147"));
    // The dot's data is compared as text, so the order of the keys and the compact form count too.
    EXPECT_EQ(dots.at(0).at(1).toString(), QStringLiteral("{\"courseId\":\"9001\",\"qvzStudentId\":\"\"}"));
    // This click falls within the interval: no second request goes out and the user gets a toast
    // instead.
    page.weChatButton()->click();
    EXPECT_EQ(request.count(), 1);
    ASSERT_EQ(toast.count(), 1);
    EXPECT_EQ(toast.at(0).at(0).toString(), QStringLiteral("5秒内不要频繁点击，请稍后再试"));

    // An answer with an account but without a "qrcode" counts as a failure, so there is a toast
    // and no popup.
    page.setTeacherWeChat(QJsonObject{{"phoneNum", "wx123"}});
    EXPECT_EQ(toast.last().at(0).toString(), QStringLiteral("获取失败"));
    EXPECT_FALSE(page.weChatPopup()->isVisible());

    ASSERT_TRUE(waitUntil([&] { return page.isWeChatEnabled(); }));
    page.weChatButton()->click();
    EXPECT_EQ(request.count(), 2);

    // Builds a real PNG in memory and passes it as base64, the form in which the page takes the
    // picture. The buffer must be open for writing before save() can fill the byte array.
    QImage qr(40, 40, QImage::Format_ARGB32);
    qr.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    qr.save(&buffer, "PNG");
    page.setTeacherWeChat(QJsonObject{{"phoneNum", "wx123"}, {"qrcode", QString::fromLatin1(png.toBase64())}});
    EXPECT_TRUE(page.weChatPopup()->isVisible());
    EXPECT_EQ(page.weChatPopup()->accountText(), QStringLiteral("微信号：wx123"));
    EXPECT_EQ(page.weChatPopup()->hintText(), QStringLiteral("手机扫码添加老师微信"));
    // Hidden first, so that the visible popup below can come from nothing but the next click.
    page.weChatPopup()->hide();

    // With a picture and an account, a click shows the popup without asking.
    page.weChatButton()->click();
    EXPECT_EQ(request.count(), 2);
    EXPECT_TRUE(page.weChatPopup()->isVisible());
    page.weChatPopup()->hide();
    qApp->setProperty("courseId", QVariant());
}

TEST_F(LessonWidgetTest, NetworkErrorPageAndTitleBar)
{
    page.setCourseData(courseFixture());
    ASSERT_NE(page.getTitleBar(), nullptr);
    EXPECT_EQ(page.getTitleBar()->rowLayout()->itemAt(0)->widget(), page.backButton());
    page.setPage(1);
    EXPECT_EQ(page.pageStack()->currentIndex(), 1);
    EXPECT_TRUE(hasContent(saveScreenshot(&page, QStringLiteral("course-network-error.png"))));
    // The stack has the pages 0 and 1. An index beyond either end is ignored and leaves the error
    // page in front.
    page.setPage(2);
    page.setPage(-1);
    EXPECT_EQ(page.pageStack()->currentIndex(), 1);
    page.setPage(0);
    EXPECT_EQ(page.pageStack()->currentIndex(), 0);
}

TEST_F(LessonWidgetTest, TeacherNamesKeepTheSansFaceWithoutTheCustomFont)
{
    // No custom font file lies beside the test: the names fall back to the
    // face of the rest of the page, not to a serif one.
    page.setCourseData(courseFixture());
    // The key begins with a three-digit id such as 501, so the name starts at position 3. Up to
    // four characters are taken, and a shorter name simply ends earlier.
    const QString name = page.teacherIcons().keys().value(0).mid(3, 4);
    ASSERT_FALSE(name.isEmpty());
    QLabel *nameLabel = nullptr;
    for (QLabel *label : page.findChildren<QLabel *>())
        if (label->text() == name)
            nameLabel = label;
    ASSERT_NE(nameLabel, nullptr) << qPrintable(name);
    // QFontInfo tells which font is really used, while QFont would repeat the family that was
    // asked for even if it is not installed.
    const QFontInfo shown(nameLabel->font());
    EXPECT_EQ(shown.family(), QFontInfo(QApplication::font()).family());
    EXPECT_FALSE(shown.family().contains(QStringLiteral("Serif"))) << qPrintable(shown.family());
}
