// One row of the learning-materials list: its looks, its states and what
// its buttons send.
#include "CourseTestSupport.h"

#include "course/LearningFilesItem.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <memory>

#include "QtTestHelpers.h"
#include "TempDir.h"

using namespace coursetest;
using testsupport::qstr;

namespace {

// A row two levels below a host, as in the list, so that its toast has a
// place to show.
struct HostedRow
{
    // The row comes from the factory and stays null when the factory refuses the type, so a test
    // checks it before use. The middle widget belongs to host and is deleted with it.
    HostedRow(int fileType, const QJsonObject &file)
    {
        host.resize(900, 300);
        auto *middle = new QWidget(&host);
        row = LearningFilesItem::createLearningFilesItem(fileType, file, middle);
        // The object name goes out as the "id" of the row's download task, so it must be set
        // before a button is clicked.
        if (row)
            row->setObjectName(QStringLiteral("m42"));
    }
    QWidget host;
    LearningFilesItem *row = nullptr;
};

// Whether a file exists at dest decides if the button first reads "下载" or "打开". The size is a
// variant because a material may state it as text or as a number. The type here picks the icon; it
// is not the row type that HostedRow passes to the factory.
QJsonObject material(const QString &dest, const QVariant &size = QStringLiteral("12.5"), int type = 4)
{
    return QJsonObject{{"fileName", QStringLiteral("课程讲义")},
                       {"fileType", type},
                       {"materialSize", QJsonValue::fromVariant(size)},
                       {"url", "http://127.0.0.1:1/files/a.pdf"},
                       {"dest", dest}};
}

// Compared with the button's whole style sheet, so a change there, even of one space, has to be
// made here too.
QString greenStyle()
{
    return QStringLiteral(
        "QPushButton{background-color:#1ED278;border-radius:24px;color:#FFFFFF;font-size:18px;}"
        "QPushButton::hover{background-color:#1ED278;border-radius:24px;color:#FFFFFF;font-size:18px;}"
        "QPushButton::pressed{background-color:#0D9266;border-radius:24px;color:#FFFFFF;font-size:18px;}");
}

QString greyStyle()
{
    return QStringLiteral("QPushButton{background-color:transparent;color:#CCCCCC;font-size:18px;}");
}

} // namespace

// Qt guesses from the text whether a label or tool tip is rich text, so a name with tags could be
// drawn as markup and load the picture it points to. Both a material row and a lesson entry must
// show such a name letter by letter.
TEST(LearningFilesItem, MarkupInMaterialNamesIsShownAsText)
{
    const QString hostile = QStringLiteral("<img src=\"file:///etc/hosts\"><b>讲义</b>");
    QJsonObject file = material(QStringLiteral("/no/such/a.pdf"));
    file["fileName"] = hostile;
    for (int type : {4, LearningFilesItem::LessonEntryType}) {
        HostedRow hosted(type, file);
        ASSERT_NE(hosted.row, nullptr);
        EXPECT_EQ(testsupport::labelsShowingMarkup(hosted.row), QStringList()) << type;
        // The tool tip is compared as the user would see it, not as the raw string that was set.
        EXPECT_EQ(testsupport::shownToolTip(hosted.row->nameLabel()->toolTip()), hostile) << type;
    }
}

// The two rows differ in whether their file is on the disk: a.pdf is never written, b.pdf is. The
// 10 bytes of b.pdf are far below the stated 12.5 MB, so it is presence, not size, that gives
// "打开".
TEST(LearningFilesItem, MaterialRowShowsNameSizeAndDownloadOrOpen)
{
    testsupport::TempDir tmp;
    const QString missing = qstr(tmp.file("course/a.pdf"));
    HostedRow fresh(3, material(missing));
    ASSERT_NE(fresh.row, nullptr);
    EXPECT_EQ(fresh.row->nameLabel()->text(), QStringLiteral("课程讲义"));
    EXPECT_EQ(fresh.row->nameLabel()->toolTip(), QStringLiteral("课程讲义"));
    ASSERT_NE(fresh.row->sizeLabel(), nullptr);
    EXPECT_EQ(fresh.row->sizeLabel()->text(), QStringLiteral("12.5M"));
    // The size is stated in units of 1024 * 1024 bytes, so 12.5 gives 13107200.
    EXPECT_EQ(fresh.row->sizeBytes(), qint64(12.5 * 1024 * 1024));
    EXPECT_EQ(fresh.row->actionButton()->text(), QStringLiteral("下载"));
    EXPECT_EQ(fresh.row->stateStack()->currentIndex(), LearningFilesItem::ButtonPage);
    EXPECT_EQ(fresh.row->height(), 88);
    EXPECT_TRUE(fresh.row->typeIcon()->styleSheet().contains("imageDir:/learningFiles/pdf.png"));

    const QString existing = writeFile(qstr(tmp.file("course/b.pdf")), 10);
    HostedRow done(3, material(existing));
    EXPECT_EQ(done.row->actionButton()->text(), QStringLiteral("打开"));
}

TEST(LearningFilesItem, SizesAndTypesFromTheMaterialObject)
{
    struct Case
    {
        QVariant size;
        qint64 bytes;
    };
    // Text and numbers are both read as megabytes: 0.5 * 1048576 = 524288 and 1.25 * 1048576 =
    // 1310720. Text that is no number counts as 0. The cast in the last case comes first because
    // 3145728000 does not fit a 32-bit int.
    const Case cases[] = {
        {QStringLiteral("0.5"), 524288},
        {QStringLiteral("abc"), 0},
        {1.25, 1310720},
        {QStringLiteral("3000"), qint64(3000) * 1024 * 1024}, // beyond 2 GB still fits
    };
    for (const Case &c : cases) {
        HostedRow hosted(3, material(QStringLiteral("/tmp/x.pdf"), c.size));
        EXPECT_EQ(hosted.row->sizeBytes(), c.bytes) << c.size.toString().toStdString();
    }

    // A type outside the icon table (the demo's handout, 7): a plain
    // document picture, and a working row.
    HostedRow unknown(3, material(QStringLiteral("/tmp/x.pdf"), QStringLiteral("1"), 7));
    ASSERT_NE(unknown.row, nullptr);
    EXPECT_TRUE(unknown.row->typeIcon()->styleSheet().contains("imageDir:/learningFiles/document.png"));
    EXPECT_EQ(unknown.row->typeIcon()->size(), QSize(48, 48));
    EXPECT_EQ(unknown.row->actionButton()->text(), QStringLiteral("下载"));

    // Row types outside 1 to 5 make no row.
    for (int type : {0, 6, -1}) {
        // A new parent each time, so that a refused type is also caught if it leaves a half-made
        // row behind as a child.
        QWidget parent;
        EXPECT_EQ(LearningFilesItem::createLearningFilesItem(type, material("/tmp/x.pdf"), &parent), nullptr);
        EXPECT_TRUE(parent.findChildren<LearningFilesItem *>().isEmpty());
    }
}

// A row of type 5 stands for a lesson: it has no size label, and its button leads on to the
// materials instead of downloading.
TEST(LearningFilesItem, LessonEntryLeadsToItsMaterials)
{
    const QJsonArray materials{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}, QJsonObject{{"id", 3}},
                               QJsonObject{{"id", 4}}};
    const QJsonObject entry{{"fileName", QStringLiteral("第3讲 小数")},
                            {"fileType", 5},
                            {"materialSize", 0},
                            {"url", ""},
                            {"dest", ""},
                            {"materials", materials}};
    HostedRow hosted(5, entry);
    ASSERT_NE(hosted.row, nullptr);
    EXPECT_EQ(hosted.row->sizeLabel(), nullptr);
    EXPECT_EQ(hosted.row->stateStack()->currentIndex(), LearningFilesItem::LessonPage);
    ASSERT_NE(hosted.row->nextButton(), nullptr);
    // The count comes from the four entries of the array, and the trailing space belongs to the
    // expected text.
    EXPECT_EQ(hosted.row->nextButton()->text(), QStringLiteral("4个资料 "));

    // The signal carries the materials first and the lesson's name second, which is what a
    // listener needs to fill and title the next page.
    QSignalSpy next(hosted.row, &LearningFilesItem::signalNextBtnClicked);
    hosted.row->nextButton()->click();
    // An assertion, because reading the first entry of an empty spy below would be out of range.
    ASSERT_EQ(next.count(), 1);
    EXPECT_EQ(next.at(0).at(0).toJsonArray(), materials);
    EXPECT_EQ(next.at(0).at(1).toString(), QStringLiteral("第3讲 小数"));
}

// One row is taken through the notices in turn, and each step starts from the state the step
// before left. Moving or removing a step changes what the later ones prove.
TEST(LearningFilesItem, NoticesMoveTheStateArea)
{
    HostedRow hosted(3, material(QStringLiteral("/tmp/kwo-none/a.pdf")));
    LearningFilesItem *row = hosted.row;

    row->downloadWait();
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("等待中..."));
    EXPECT_FALSE(row->actionButton()->isEnabled());
    EXPECT_EQ(row->actionButton()->styleSheet(), greyStyle());
    // A queued task that is paused goes back to "下载".
    row->downloadPasued();
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("下载"));
    EXPECT_TRUE(row->actionButton()->isEnabled());
    EXPECT_EQ(row->actionButton()->styleSheet(), greenStyle());

    row->setDownloadProgress(37);
    EXPECT_EQ(row->stateStack()->currentIndex(), LearningFilesItem::ProgressPage);
    EXPECT_EQ(row->percentLabel()->text(), QStringLiteral("37%"));
    EXPECT_EQ(row->progressBar()->value(), 37);
    // Values outside 0 to 100 are ignored, not clamped: after 37, both -1 and 101 leave the label
    // and the bar at 37.
    for (int bad : {-1, 101}) {
        row->setDownloadProgress(bad);
        EXPECT_EQ(row->percentLabel()->text(), QStringLiteral("37%"));
        EXPECT_EQ(row->progressBar()->value(), 37);
    }
    row->setDownloadProgress(100);
    // Reaching 100 does not end the download; only downloadFinished() brings the button page back.
    EXPECT_EQ(row->stateStack()->currentIndex(), LearningFilesItem::ProgressPage);

    // A running download that is paused keeps its progress in sight and
    // offers to go on under it; progress again brings the pause back.
    row->setDownloadProgress(64);
    // The notice is sent twice because a repeated pause, arriving when the button already offers
    // to go on, must change nothing.
    for (int notice = 0; notice < 2; ++notice) {
        row->downloadPasued();
        EXPECT_EQ(row->stateStack()->currentIndex(), LearningFilesItem::ProgressPage);
        EXPECT_EQ(row->percentLabel()->text(), QStringLiteral("64%"));
        EXPECT_EQ(row->progressBar()->value(), 64);
        EXPECT_EQ(row->pauseButton()->text(), QStringLiteral("继续下载"));
        EXPECT_EQ(row->actionButton()->text(), QStringLiteral("继续下载"));
    }
    row->setDownloadProgress(65);
    EXPECT_EQ(row->pauseButton()->text(), QStringLiteral("点击暂停"));

    row->setDownloadProgress(50);
    // The result follows the flag alone. No file exists at this row's dest, yet the success below
    // still turns the button to "打开".
    row->downloadFinished(false);
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("下载"));
    EXPECT_EQ(row->stateStack()->currentIndex(), LearningFilesItem::ButtonPage);
    row->setDownloadProgress(80);
    row->downloadFinished(true);
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("打开"));
    EXPECT_TRUE(row->actionButton()->isEnabled());
    EXPECT_EQ(row->stateStack()->currentIndex(), LearningFilesItem::ButtonPage);
}

// The task of a pause must equal the task of the start, so that the receiver can match the two.
// The spies count across the whole test, hence the expected start counts of 1, 2 and 3.
TEST(LearningFilesItem, StartAndPauseSendTheSameTask)
{
    testsupport::TempDir tmp;
    const QString dest = qstr(tmp.file("learning/course/a.pdf"));
    // 0.01 MB is 10485.76 bytes, cut to 10485. A quarter of that is 2621, and with the extra
    // megabyte the limit in the task becomes 1061682.
    HostedRow hosted(3, material(dest, QStringLiteral("0.01")));
    QSignalSpy start(hosted.row, &LearningFilesItem::signalStartDownload);
    QSignalSpy pause(hosted.row, &LearningFilesItem::signalDownloadPause);

    hosted.row->actionButton()->click();
    ASSERT_EQ(start.count(), 1);
    // The file may be a quarter and a megabyte larger than the 0.01 MB stated.
    const QJsonObject task{
        {"url", "http://127.0.0.1:1/files/a.pdf"}, {"dest", dest}, {"id", "m42"}, {"maxBytes", 10485 + 2621 + 1048576}};
    EXPECT_EQ(start.at(0).at(0).toJsonObject(), task);
    // The state area waits for the notices.
    EXPECT_EQ(hosted.row->actionButton()->text(), QStringLiteral("下载"));

    // Progress turns the button under the bar into a pause button, so this has to come before the
    // click.
    hosted.row->setDownloadProgress(10);
    hosted.row->pauseButton()->click();
    ASSERT_EQ(pause.count(), 1);
    EXPECT_EQ(pause.at(0).at(0).toJsonObject(), task);

    // Paused, the button under the bar sends the task again.
    hosted.row->downloadPasued();
    // The same button that sent the pause now sends a start, as its text has become "继续下载"; the
    // pause count below stays 1.
    hosted.row->pauseButton()->click();
    ASSERT_EQ(start.count(), 2);
    EXPECT_EQ(start.at(1).at(0).toJsonObject(), task);
    EXPECT_EQ(pause.count(), 1);
    // The action button lies on the page that is not showing, but click() works on a hidden button
    // and its text also offers to go on.
    hosted.row->actionButton()->click();
    EXPECT_EQ(start.count(), 3);
    // A disabled waiting button and any other text send nothing.
    hosted.row->downloadWait();
    // A disabled button swallows click(), so it is enabled by hand to prove that the waiting text
    // itself sends nothing.
    hosted.row->actionButton()->setEnabled(true);
    hosted.row->actionButton()->click();
    EXPECT_EQ(start.count(), 3);
}

// A download that is too large and one without a destination are refused alike: no signal, the
// same toast, and the button still offers the download. The 1e12 MB are about 1.05e18 bytes, which
// still fits a qint64.
TEST(LearningFilesItem, DownloadsNeedRoomAndADestination)
{
    testsupport::TempDir tmp;
    struct Case
    {
        const char *name;
        QString dest;
        QVariant size;
    };
    const Case cases[] = {
        {"larger than any drive", qstr(tmp.file("l/a.pdf")), QStringLiteral("1e12")},
        {"no destination", QString(), QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        HostedRow hosted(3, material(c.dest, c.size));
        QSignalSpy start(hosted.row, &LearningFilesItem::signalStartDownload);
        hosted.row->actionButton()->click();
        EXPECT_EQ(start.count(), 0) << c.name;
        EXPECT_EQ(toastText(), QStringLiteral("存储空间不足")) << c.name;
        EXPECT_EQ(hosted.row->actionButton()->text(), QStringLiteral("下载")) << c.name;
    }
    // A material of size 0 always fits.
    HostedRow empty(3, material(qstr(tmp.file("l/b.pdf")), QStringLiteral("0")));
    // Declared after the loop with a spy of its own, so the refused clicks above cannot affect
    // this count.
    QSignalSpy start(empty.row, &LearningFilesItem::signalStartDownload);
    empty.row->actionButton()->click();
    EXPECT_EQ(start.count(), 1);
}

TEST(LearningFilesItem, OpenShowsTheFolderOrAsksForANewDownload)
{
    testsupport::TempDir tmp;
    // Must exist before the first click, or the folder would open in a real file manager.
    UrlCatcher catcher;
    const QString dest = writeFile(qstr(tmp.file("learning/course/a.pdf")), 20);
    // Opening a finished file needs no room on the drive.
    HostedRow hosted(3, material(dest, QStringLiteral("1e12")));
    ASSERT_EQ(hosted.row->actionButton()->text(), QStringLiteral("打开"));
    hosted.row->actionButton()->click();
    ASSERT_EQ(catcher.urls.size(), 1);
    // What is opened is the folder holding the file, not the file itself.
    EXPECT_EQ(catcher.urls.at(0), QUrl::fromLocalFile(QFileInfo(dest).absolutePath()));

    // The file vanishes after the row was made and its button still reads "打开", so the row has to
    // look at the disk again on the click. It then opens nothing and offers the download once
    // more.
    ASSERT_TRUE(QFile::remove(dest));
    hosted.row->actionButton()->click();
    EXPECT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("文件已被移动或删除，请重新下载"));
    EXPECT_EQ(hosted.row->actionButton()->text(), QStringLiteral("下载"));
}

// Without a program that opens folders (none on the path) "打开" says where
// the file is to be found instead of doing nothing.
TEST(LearningFilesItem, OpenWithoutAFolderProgramSaysSo)
{
    testsupport::TempDir tmp;
    const QString dest = writeFile(qstr(tmp.file("learning/course/a.pdf")), 20);
    // Kept to be put back, because the environment is shared by the whole process and other tests
    // need the real one.
    const QByteArray path = qgetenv("PATH");
    // An existing folder with nothing in it, so the search for a program comes back empty.
    const QByteArray empty = QFile::encodeName(qstr(tmp.file("no-programs")));
    ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(empty)));
    qputenv("PATH", empty);
    HostedRow hosted(3, material(dest));
    ASSERT_EQ(hosted.row->actionButton()->text(), QStringLiteral("打开"));
    // No UrlCatcher lives in this test, so the request really goes to the desktop services and
    // fails there.
    hosted.row->actionButton()->click();
    qputenv("PATH", path);
    EXPECT_EQ(toastText(), QStringLiteral("无法打开文件夹，请在“文件存储”的位置查看"));
    // The file is still in its place, so unlike after a deletion the button does not fall back to
    // "下载".
    EXPECT_EQ(hosted.row->actionButton()->text(), QStringLiteral("打开"));
}
