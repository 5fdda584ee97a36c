// The learning-materials list: pages, local paths and folders, relays and
// the routing of download notices to the rows.
#include "CourseTestSupport.h"

#include "widgets/AListWidget.h"
#include "course/LearningFilesItem.h"
#include "course/LearningFilesWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"
#include "TempDir.h"

using namespace coursetest;
using testsupport::qstr;

namespace {

// Gives each test its own temporary folder and its own list. The two are tied together by an
// application property, which is where the list looks up the learning folder.
class LearningFilesWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the name is made here, not the folder, so that tests can see exactly which folders
        // a download creates.
        base = qstr(tmp.file("learning"));
        // Has to be set before fill(), because the rows get their dest below this folder.
        qApp->setProperty("learningFilesPath", base);
        widget.resize(1000, 600);
    }
    // Setting an invalid variant removes the property, so no later test sees a folder that is
    // already deleted.
    void TearDown() override { qApp->setProperty("learningFilesPath", QVariant()); }

    // The course name becomes the first folder level below base, which is why some tests pass
    // names with forbidden characters.
    void fill(const QString &courseName = QStringLiteral("五年级数学"))
    {
        widget.setLearningFiles(
            QJsonObject{{"courseName", courseName}, {"response", fixture(QStringLiteral("learningMaterial.json"))}});
    }
    LearningFilesItem *row(const QString &id) const { return widget.findRow(id); }
    // Uses the row without a null check, so the id must belong to a row that has been made. The
    // tests open lesson 21 before they ask for its materials.
    QString dest(const QString &id) const { return row(id)->file().value("dest").toString(); }

    // Members are destroyed in reverse order: the widget goes first and the temporary folder last,
    // so the list never outlives its files.
    testsupport::TempDir tmp;
    QString base;
    LearningFilesWidget widget;
};

} // namespace

// The list starts on its empty page. After a fill, the course page holds the materials first and
// then the lesson entry, in that order, each named by its id.
TEST_F(LearningFilesWidgetTest, FillsCourseMaterialsAndLessonEntries)
{
    EXPECT_EQ(widget.objectName(), QStringLiteral("learningBackground"));
    EXPECT_EQ(widget.getCurrentIndex(), LearningFilesWidget::EmptyPage);
    fill();
    EXPECT_EQ(widget.getCurrentIndex(), LearningFilesWidget::CoursePage);
    // Two materials and the one lesson that has materials.
    ASSERT_EQ(widget.courseList()->count(), 3);
    QStringList names;
    for (int i = 0; i < widget.courseList()->count(); ++i)
        names << widget.courseList()->getWidget(i)->objectName();
    EXPECT_EQ(names, (QStringList{"11", "12", "21"}));
    EXPECT_EQ(dest("11"), base + QStringLiteral("/五年级数学/课程讲义.pdf"));
    EXPECT_EQ(row("12")->sizeLabel()->text(), QStringLiteral("1.5M"));
    EXPECT_EQ(row("21")->nameLabel()->text(), QStringLiteral("第1讲 分数的认识"));
    EXPECT_EQ(row("21")->nextButton()->text(), QStringLiteral("4个资料 "));
    EXPECT_EQ(row("21")->property("fileName").toString(), QStringLiteral("第1讲 分数的认识"));

    // A second fill replaces the rows.
    fill();
    EXPECT_EQ(widget.courseList()->count(), 3);
    // Counts the widgets below the container, not the list's entries: a row dropped from the list
    // but never deleted would show up here as a fourth child.
    EXPECT_EQ(widget.courseList()->container()->findChildren<LearningFilesItem *>().size(), 3);
}

// A failed response, one without data and one with two empty arrays must all end on the empty page
// with the old rows and the course name gone.
TEST_F(LearningFilesWidgetTest, NothingToShowGivesTheEmptyPage)
{
    const QJsonObject full = fixture(QStringLiteral("learningMaterial.json"));
    QJsonObject failed = full;
    // The data stays in place, so the flag alone has to be enough to refuse the response.
    failed["success"] = false;
    QJsonObject noData = full;
    noData.remove("data");
    QJsonObject bothEmpty = full;
    bothEmpty["data"] = QJsonObject{{"materials", QJsonArray()}, {"lessonMaterials", QJsonArray()}};
    for (const QJsonObject &response : {failed, noData, bothEmpty}) {
        // Filled again before each case; otherwise the empty page could simply be left over from
        // the case before.
        fill();
        widget.setLearningFiles(QJsonObject{{"courseName", "x"}, {"response", response}});
        EXPECT_EQ(widget.getCurrentIndex(), LearningFilesWidget::EmptyPage);
        EXPECT_EQ(widget.courseList()->count(), 0);
        EXPECT_TRUE(widget.courseName().isEmpty());
    }
    // Materials only in lessons: the page shows only the lesson entry.
    QJsonObject lessonsOnly = full;
    // toObject() returns a copy, so the changed data has to be put back into the response below.
    QJsonObject data = full["data"].toObject();
    data["materials"] = QJsonArray();
    lessonsOnly["data"] = data;
    widget.setLearningFiles(QJsonObject{{"courseName", "x"}, {"response", lessonsOnly}});
    EXPECT_EQ(widget.getCurrentIndex(), LearningFilesWidget::CoursePage);
    ASSERT_EQ(widget.courseList()->count(), 1);
    EXPECT_EQ(widget.courseList()->getWidget(0)->objectName(), QStringLiteral("21"));
}

// Going back takes two steps: from the lesson page to the course page without a signal, and from
// there out of the list with signalReturn. Once the list has been emptied, a single step leaves
// it.
TEST_F(LearningFilesWidgetTest, LessonPageAndTheWayBack)
{
    fill();
    QSignalSpy back(&widget, &LearningFilesWidget::signalReturn);
    row("21")->nextButton()->click();
    EXPECT_EQ(widget.getCurrentIndex(), LearningFilesWidget::LessonPage);
    ASSERT_EQ(widget.lessonList()->count(), 4);
    const QString lessonFolder = base + QStringLiteral("/五年级数学/第1讲 分数的认识/");
    // "?" cannot stay in a file name.
    EXPECT_EQ(dest("31"), lessonFolder + QStringLiteral("练习题.png"));
    EXPECT_EQ(dest("34"), lessonFolder + QStringLiteral("课堂笔记.pdf"));
    // The property holds the name of the lesson the row belongs to, not the name of the material.
    EXPECT_EQ(row("31")->property("fileName").toString(), QStringLiteral("第1讲 分数的认识"));

    widget.lessonReturn();
    EXPECT_EQ(widget.getCurrentIndex(), LearningFilesWidget::CoursePage);
    EXPECT_EQ(back.count(), 0);
    widget.lessonReturn();
    EXPECT_EQ(back.count(), 1);
    widget.setLearningFiles(QJsonObject());
    widget.lessonReturn();
    EXPECT_EQ(back.count(), 2);
}

// Forbidden characters and control characters are dropped from each part of the path, and a part
// left empty or made only of "." or ".." becomes "_". So "../../etc/passwd" loses its slashes and
// turns into the plain name "....etcpasswd", and the course ".." becomes the folder "_".
TEST_F(LearningFilesWidgetTest, HostileNamesStayInsideTheLearningFolder)
{
    struct Case
    {
        QString course;
        QString file;
        QString format;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("A/B:C"), QStringLiteral("x?"), QStringLiteral("pdf"), QStringLiteral("ABC/x.pdf")},
        {QStringLiteral(".."), QStringLiteral("../../etc/passwd"), QStringLiteral("pdf"),
         QStringLiteral("_/....etcpasswd.pdf")},
        {QStringLiteral("a\\b|c<d>\"e*"), QStringLiteral("."), QStringLiteral("/x"), QStringLiteral("abcde/_.x")},
        {QStringLiteral("///"), QStringLiteral("名\n字"), QStringLiteral("p\tdf"), QStringLiteral("_/名字.pdf")},
    };
    for (const Case &c : cases) {
        // An empty lesson name adds no folder level, so the file lies directly in the course
        // folder.
        const QString path = LearningFilesWidget::materialPath(base, c.course, QString(), c.file, c.format);
        EXPECT_EQ(path, base + QLatin1Char('/') + c.expected) << c.course.toStdString();
        // Cleaning the path resolves any ".." left in it, so this check holds apart from the
        // expected strings. The slash at the end keeps a neighbour such as "learning2" from
        // passing.
        EXPECT_TRUE(QDir::cleanPath(path).startsWith(base + QLatin1Char('/'))) << c.course.toStdString();
    }
    // Dots may stay once they are part of a longer name: "..第1讲" is an ordinary folder and no way
    // up.
    EXPECT_EQ(LearningFilesWidget::materialPath(base, "c", QStringLiteral("../第1讲"), "f", "pdf"),
              base + QStringLiteral("/c/..第1讲/f.pdf"));

    // The writer of the folders makes the same names.
    fill(QStringLiteral("../A/B:C"));
    QSignalSpy start(&widget, &LearningFilesWidget::signalStartDownload);
    row("11")->actionButton()->click();
    ASSERT_EQ(start.count(), 1);
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/..ABC")).isDir());
    EXPECT_EQ(QFileInfo(dest("11")).absolutePath(), base + QStringLiteral("/..ABC"));
    // Nothing but the learning folder may lie in the temporary folder; a course name that climbed
    // out of it would have left its folder here.
    EXPECT_EQ(QDir(qstr(tmp.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"learning"});
}

// Two materials with the same name and format in one folder would share one local file, and
// finishing one would make the other look finished. Both therefore get their id added, the first
// as well as the second.
TEST_F(LearningFilesWidgetTest, MaterialsSharingANameAndFormatGetLocalFilesOfTheirOwn)
{
    // Builds a material with the fields the list reads; only id, name and format vary, since they
    // decide the local file name.
    auto material = [](int id, const char *name, const char *format) {
        return QJsonObject{{"id", id},       {"fileName", QString::fromUtf8(name)},
                           {"fileType", 4},  {"materialSize", "1"},
                           {"shortUrl", ""}, {"format", format}};
    };
    const QJsonArray lessonMaterials{material(51, "练习", "pdf"), material(52, "练习", "pdf")};
    const QJsonObject response{
        {"success", true},
        {"data",
         QJsonObject{
             {"materials",
              QJsonArray{material(41, "讲义", "pdf"), material(42, "讲义", "pdf"), material(43, "讲义", "png")}},
             {"lessonMaterials",
              QJsonArray{QJsonObject{{"id", 21}, {"num", 1}, {"name", "分数"}, {"materials", lessonMaterials}}}}}}};
    const QString folder = base + QStringLiteral("/五年级数学/");
    // The second material was downloaded before; the first was not.
    QDir().mkpath(folder);
    // An empty file is enough, as its presence is what counts. It must be there before the list is
    // filled, because the rows choose their button text while they are made.
    QFile done(folder + QStringLiteral("讲义_42.pdf"));
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.close();
    widget.setLearningFiles(QJsonObject{{"courseName", QStringLiteral("五年级数学")}, {"response", response}});
    EXPECT_EQ(dest("41"), folder + QStringLiteral("讲义_41.pdf"));
    EXPECT_EQ(dest("42"), folder + QStringLiteral("讲义_42.pdf"));
    EXPECT_EQ(dest("43"), folder + QStringLiteral("讲义.png")); // another format: no clash
    EXPECT_EQ(row("41")->actionButton()->text(), QStringLiteral("下载"));
    EXPECT_EQ(row("42")->actionButton()->text(), QStringLiteral("打开"));
    // The names shown stay the server's.
    EXPECT_EQ(row("41")->nameLabel()->text(), QStringLiteral("讲义"));

    QSignalSpy start(&widget, &LearningFilesWidget::signalStartDownload);
    row("41")->actionButton()->click();
    ASSERT_EQ(start.count(), 1);
    // The task has to go out with the same path the row checks on the disk, or a finished file
    // would not be found again.
    EXPECT_EQ(start.at(0).at(0).toJsonObject().value("dest").toString(), dest("41"));

    // The same within one lesson's folder.
    row("21")->nextButton()->click();
    // The lesson's rows exist only after its button was clicked, and names are compared within
    // that lesson's folder too.
    EXPECT_NE(dest("51"), dest("52"));
    EXPECT_TRUE(dest("51").endsWith(QStringLiteral("/练习_51.pdf"))) << dest("51").toStdString();
}

// Folders are made on the click, and only those the clicked row needs: the course folder for row
// 11, the lesson folder as well for row 32.
TEST_F(LearningFilesWidgetTest, FoldersAreMadeBeforeTheTaskGoesOut)
{
    fill(QStringLiteral("数学:秋季"));
    QSignalSpy start(&widget, &LearningFilesWidget::signalStartDownload);
    QSignalSpy pause(&widget, &LearningFilesWidget::signalDownloadPause);
    // Filling the list has written nothing to the disk yet.
    ASSERT_FALSE(QFileInfo::exists(base));

    row("11")->actionButton()->click();
    ASSERT_EQ(start.count(), 1);
    EXPECT_EQ(start.at(0).at(0).toJsonObject().value("id").toString(), QStringLiteral("11"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/数学秋季")).isDir());
    // A course-level row makes no lesson folder.
    EXPECT_EQ(QDir(base + QStringLiteral("/数学秋季")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);

    row("21")->nextButton()->click();
    row("32")->actionButton()->click();
    ASSERT_EQ(start.count(), 2);
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/数学秋季/第1讲 分数的认识")).isDir());
    EXPECT_EQ(QFileInfo(dest("32")).absolutePath(), base + QStringLiteral("/数学秋季/第1讲 分数的认识"));

    // Without progress the row would have no running download to pause; 5 is just some value
    // within 0 to 100.
    row("32")->setDownloadProgress(5);
    row("32")->pauseButton()->click();
    ASSERT_EQ(pause.count(), 1);
    // The list passes the pause on unchanged, so it names the same file as the second start.
    EXPECT_EQ(pause.at(0).at(0).toJsonObject(), start.at(1).at(0).toJsonObject());
}

// The list creates the learning folder itself when only that is missing, as in the tests above,
// but not the folders over it. Here "missing/parent" does not exist, so the click ends in a toast.
TEST_F(LearningFilesWidgetTest, FoldersThatCannotBeMadeStopTheDownload)
{
    qApp->setProperty("learningFilesPath", qstr(tmp.file("missing/parent/learning")));
    fill();
    QSignalSpy start(&widget, &LearningFilesWidget::signalStartDownload);
    row("11")->actionButton()->click();
    EXPECT_EQ(start.count(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("无法创建目录"));
    // The refused click must not leave part of the path behind.
    EXPECT_FALSE(QFileInfo::exists(qstr(tmp.file("missing"))));
}

// Notices are matched by id, whichever page is showing: row 33 lies on the lesson page in view,
// row 11 on the course page behind it.
TEST_F(LearningFilesWidgetTest, NoticesReachTheirRowOnEitherPage)
{
    fill();
    row("21")->nextButton()->click();
    const QJsonObject course{{"id", "11"}, {"dest", dest("11")}};
    const QJsonObject lesson{{"id", "33"}, {"dest", dest("33")}};

    widget.onDownloadWait(lesson);
    EXPECT_EQ(row("33")->actionButton()->text(), QStringLiteral("等待中..."));
    widget.onDownloadProgress(lesson, 42, QStringLiteral("file"));
    EXPECT_EQ(row("33")->progressBar()->value(), 42);
    widget.onDownloadPaused(lesson);
    EXPECT_EQ(row("33")->actionButton()->text(), QStringLiteral("下载"));

    // The course page's row is updated while the lesson page shows.
    widget.onDownloadProgress(course, 90, QString());
    EXPECT_EQ(row("11")->stateStack()->currentIndex(), LearningFilesItem::ProgressPage);
    widget.onDownloadFinished(true, course);
    EXPECT_EQ(row("11")->actionButton()->text(), QStringLiteral("打开"));
    // The toast takes the file's name with its extension from the path in dest, not the name shown
    // in the row.
    EXPECT_EQ(toastText(), QStringLiteral("课程讲义.pdf下载完成"));
    widget.onDownloadFinished(false, lesson);
    EXPECT_EQ(row("33")->actionButton()->text(), QStringLiteral("下载"));
    EXPECT_EQ(toastText(), QStringLiteral("补充.txt下载失败"));

    // A notice for a row that is gone still tells how it ended.
    widget.onDownloadFinished(true, QJsonObject{{"id", "999"}, {"dest", "/x/old.pdf"}});
    // No row has the id 999, so the name can only come from the notice itself, here "old.pdf" out
    // of "/x/old.pdf".
    EXPECT_EQ(toastText(), QStringLiteral("old.pdf下载完成"));
    // Progress for an unknown row has nothing to update; the call just has to return.
    widget.onDownloadProgress(QJsonObject{{"id", "999"}}, 10, QString());
}

// The folder is read when a download starts: a row made before the student
// chose another folder sends its task, and makes its folders, below the new
// one; a folder change told to the list moves the rows at once.
TEST_F(LearningFilesWidgetTest, ADownloadStartsBelowTheFolderChosenLast)
{
    fill();
    QSignalSpy start(&widget, &LearningFilesWidget::signalStartDownload);
    const QString moved = qstr(tmp.file("moved"));
    // Only the property changes here and the list is not told, so the row still holds its old path
    // until the click.
    qApp->setProperty("learningFilesPath", moved);
    row("11")->actionButton()->click();
    ASSERT_EQ(start.count(), 1);
    EXPECT_EQ(start.at(0).at(0).toJsonObject().value("dest").toString(),
              moved + QStringLiteral("/五年级数学/课程讲义.pdf"));
    EXPECT_TRUE(QFileInfo(moved + QStringLiteral("/五年级数学")).isDir());
    // The old folder was never created, which shows that the click made its folders from the new
    // path alone.
    EXPECT_FALSE(QFileInfo::exists(base));

    const QString other = qstr(tmp.file("other"));
    qApp->setProperty("learningFilesPath", other);
    // Telling the list moves the paths of the existing rows at once, without a click or another
    // fill.
    widget.setLearningFolder(other);
    // The file name is taken from the row itself, so this checks the folder part only.
    EXPECT_EQ(dest("12"), other + QStringLiteral("/五年级数学/") + QFileInfo(dest("12")).fileName());
    row("21")->nextButton()->click();
    // Row 32 was made after the change, so this shows that new lesson rows use the new folder as
    // well.
    EXPECT_TRUE(dest("32").startsWith(other + QStringLiteral("/五年级数学/第1讲 分数的认识/")))
        << dest("32").toStdString();
}
