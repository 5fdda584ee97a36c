// A learning material downloaded from the local school server through the
// network centre's resource operator, wired to the course page the way the
// main window wires it.
#include "CourseTestSupport.h"

#include "widgets/AListWidget.h"
#include "widgets/ATabWidget.h"
#include "course/LearningFilesItem.h"
#include "course/LearningFilesWidget.h"
#include "course/LessonWidget.h"
#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <memory>

#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

using namespace coursetest;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Byte i is (31 * i + 7) modulo 251, so the content starts 7, 38, 69 and byte 8 is 255 - 251 = 4.
// The pattern repeats every 251 bytes, which does not divide the chunk size of 3000. A chunk that
// is lost or written twice therefore shifts the rest and shows in the comparison.
QByteArray content(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) % 251);
    return bytes;
}

// Runs the whole way of a download: a click in a row, the page's signal, the operator, the
// simulated school server, and the notices back through the relay into the row. The page and the
// relay are declared after the folder and the simulator, so they are destroyed before them.
class MaterialDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray bytes = content(FileSize);
        // The simulator serves this folder, and the file in it is what the URL files/handout.pdf
        // delivers. Its path is kept so that a test can leave it out when it counts the files
        // written by downloads.
        files = qstr(tmp.write("served/handout.pdf", bytes.toStdString()));
        testsupport::SchoolSim::Options options;
        options.filesDir = tmp.file("served");
        sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(sim->ok());

        // The folder is named here but not created. It appears when a download first writes into
        // it, and the test of a folder change relies on that.
        learning = qstr(tmp.file("learning"));
        qApp->setProperty("learningFilesPath", learning);
        centre = KWONetworkCenter::getInstance(&owner);
        res = centre->getIKWOResOperator();
        wire();
        page.resize(1280, 800);
        page.show();
    }

    void TearDown() override
    {
        // GoogleTest destroys the fixture after TearDown, so the downloads are stopped while the
        // page, the relay and the simulator still exist.
        res->stopDownload();
        qApp->setProperty("learningFilesPath", QVariant());
    }

    // The main window's part: tasks to the operator, notices with an "id"
    // back to the page.
    void wire()
    {
        QObject::connect(&page, &LessonWidget::signalStartDownload, &page,
                         [this](const QJsonObject &task) { res->startDownload(task); });
        QObject::connect(&page, &LessonWidget::signalDownloadPause, &page,
                         [this](const QJsonObject &task) { res->stopDownload(task); });
        // The operator gives out its sender as a plain QObject, so the notices are connected by
        // the text of their signatures. These are matched at run time: the spelling,
        // "signalDownloadPasued" included, must be the operator's. A mismatch would give just a
        // warning, and the tests would then wait for a notice that does not come.
        QObject *object = res->getObject();
        relay.connect(object, SIGNAL(signalDownloadFinished(bool, QJsonObject)), &relay,
                      SLOT(finished(bool, QJsonObject)));
        relay.connect(object, SIGNAL(signalDownloadProgress(QJsonObject, int, QString)), &relay,
                      SLOT(progress(QJsonObject, int, QString)));
        relay.connect(object, SIGNAL(signalDownloadPasued(QJsonObject)), &relay, SLOT(paused(QJsonObject)));
        relay.connect(object, SIGNAL(signalDownloadWait(QJsonObject)), &relay, SLOT(waiting(QJsonObject)));
        relay.page = &page;
    }

    // Fills the page with a single course material, id 77, and no lesson materials. The query is
    // passed on to the simulator to set its pace: 300000 bytes in chunks of 3000 are 100 chunks,
    // and with 15 ms for each the transfer lasts about 1.5 seconds, long enough to be paused. An
    // empty query leaves the question mark out as well.
    void fill(const QString &courseName, const QString &fileName, const QString &query)
    {
        const QString url = qstr(sim->url("files/handout.pdf")) + (query.isEmpty() ? QString() : "?" + query);
        const QJsonObject material{{"id", 77},        {"fileName", fileName}, {"fileType", 4}, {"materialSize", "0.3"},
                                   {"shortUrl", url}, {"format", "pdf"}};
        const QJsonObject response{
            {"success", true},
            {"data", QJsonObject{{"materials", QJsonArray{material}}, {"lessonMaterials", QJsonArray()}}}};
        page.setCourseData(QJsonObject{{"courseName", courseName}, {"courseId", 9001}, {"materialShow", 1}});
        page.setLearningFiles(QJsonObject{{"courseName", page.getCourseName()}, {"response", response}});
        // A fill replaces the rows, so the pointer is fetched again each time and one from an
        // earlier fill must not be used. It may be null, which the tests check before going on.
        row = page.filesWidget()->findRow(QStringLiteral("77"));
        // The materials tab in front, so that its toasts have room.
        page.tabs()->setCurrentIndex(1);
    }

    static constexpr int FileSize = 300000;
    testsupport::TempDir tmp;
    QString files;
    QString learning;
    std::unique_ptr<testsupport::SchoolSim> sim;
    QObject owner;
    IKWONetworkCenter *centre = nullptr;
    IKWOResOperator *res = nullptr;
    LessonWidget page;
    NoticeRelay relay;
    LearningFilesItem *row = nullptr;
};

} // namespace

TEST_F(MaterialDownloadTest, DownloadedPausedResumedAndOpened)
{
    fill(QStringLiteral("数学/秋季:系统班"), QStringLiteral("第一讲讲义"),
         QStringLiteral("chunk=3000&chunkDelayMs=15"));
    ASSERT_NE(row, nullptr);
    // The course name becomes a folder name, so the slash and the colon are dropped from it:
    // "数学/秋季:系统班" gives "数学秋季系统班".
    const QString dest = learning + QStringLiteral("/数学秋季系统班/第一讲讲义.pdf");
    EXPECT_EQ(row->file().value("dest").toString(), dest);
    ASSERT_EQ(row->actionButton()->text(), QStringLiteral("下载"));

    row->actionButton()->click();
    // Pausing makes sense once the transfer runs, so the test waits for the row's progress page
    // before it clicks.
    ASSERT_TRUE(waitUntil([&] { return row->stateStack()->currentIndex() == LearningFilesItem::ProgressPage; }));
    EXPECT_TRUE(saveScreenshot(page.filesWidget(), QStringLiteral("material-downloading.png")).width() > 0);

    row->pauseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return row->actionButton()->text() == QStringLiteral("继续下载"); }, 20000));
    // The progress made stays in sight, and the button under it goes on.
    EXPECT_EQ(row->stateStack()->currentIndex(), LearningFilesItem::ProgressPage);
    EXPECT_TRUE(row->percentLabel()->text().endsWith(QLatin1Char('%')));
    EXPECT_EQ(row->pauseButton()->text(), QStringLiteral("继续下载"));
    EXPECT_TRUE(saveScreenshot(page.filesWidget(), QStringLiteral("material-paused.png")).width() > 0);
    // The final name must not appear before the file is whole, otherwise half a file would pass
    // for a finished one.
    EXPECT_FALSE(QFileInfo::exists(dest));

    // The same button that paused the download now resumes it, and the row ends on its button
    // page.
    row->pauseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return row->actionButton()->text() == QStringLiteral("打开"); }, 30000));
    EXPECT_EQ(row->stateStack()->currentIndex(), LearningFilesItem::ButtonPage);
    EXPECT_EQ(toastText(), QStringLiteral("第一讲讲义.pdf下载完成"));
    QFile file(dest);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content(FileSize));

    // The second start went on from where the first one stopped.
    const QJsonArray requests = testsupport::jsonArray(sim->requests("/files/handout.pdf"));
    ASSERT_GE(requests.size(), 2);
    // The range of the last request tells where the resumed download began. After 30 chunks, for
    // example, it would be "bytes=90000-". A missing range or "bytes=0-" would mean that the file
    // was fetched again from the start.
    const QString range = requests.last().toObject().value("headers").toObject().value("range").toString();
    EXPECT_TRUE(range.startsWith("bytes=")) << range.toStdString();
    EXPECT_FALSE(range.startsWith("bytes=0-")) << range.toStdString();

    const QImage shot = saveScreenshot(page.filesWidget(), QStringLiteral("material-downloaded.png"));
    EXPECT_TRUE(hasContent(shot));

    // The catcher must exist before the click, as it records the URL that the row asks to have
    // opened. That URL is the folder of the file and not the file itself.
    UrlCatcher catcher;
    row->actionButton()->click();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.at(0).toLocalFile(), QFileInfo(dest).absolutePath());
}

// The student chooses another learning-files folder while the course page
// is open: the page's next download goes into it, and only there.
TEST_F(MaterialDownloadTest, ADownloadAfterAFolderChangeGoesIntoTheNewFolder)
{
    fill(QStringLiteral("数学"), QStringLiteral("讲义"), QString());
    ASSERT_NE(row, nullptr);
    const QString moved = qstr(tmp.file("moved"));
    // A change of folder has two parts: the property, and the call that tells the open page about
    // it. The row was made before the change, so its destination has to move with it.
    qApp->setProperty("learningFilesPath", moved);
    page.setLearningFolder(moved);
    EXPECT_EQ(row->file().value("dest").toString(), moved + QStringLiteral("/数学/讲义.pdf"));

    row->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] { return row->actionButton()->text() == QStringLiteral("打开"); }, 20000));
    EXPECT_EQ(toastText(), QStringLiteral("讲义.pdf下载完成"));
    QFile file(moved + QStringLiteral("/数学/讲义.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content(FileSize));
    // The old folder was not created by SetUp, so its mere existence would mean that something was
    // written there.
    EXPECT_FALSE(QFileInfo::exists(learning)) << "the old folder was written";
}

// The student chooses another learning-files folder while a download runs,
// or is paused (and its row is then made again, as when the list is opened
// anew): the download goes on where it began, from where it stopped, and
// ends there whole; "打开" opens that folder, and the new one gets nothing.
TEST_F(MaterialDownloadTest, ADownloadUnderWayFinishesWhereItBeganAcrossAFolderChange)
{
    const struct
    {
        const char *name;
        bool paused;
        bool rowMadeAgain;
    } cases[] = {{"running", false, false}, {"paused", true, false}, {"paused, row made again", true, true}};
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString began = qstr(tmp.file("began-" + std::to_string(index)));
        // The number is raised at its second use, so both folders of a case share it, as began-0
        // and moved-0. New folders for each case keep the files of one from satisfying the checks
        // of the next.
        const QString moved = qstr(tmp.file("moved-" + std::to_string(index++)));
        qApp->setProperty("learningFilesPath", began);
        // Forgets the requests of the earlier cases, so that the count and the last range below
        // belong to this case.
        ASSERT_TRUE(sim->clearRequests());
        fill(QStringLiteral("数学"), QStringLiteral("讲义"), QStringLiteral("chunk=3000&chunkDelayMs=15"));
        ASSERT_NE(row, nullptr);
        const QString dest = began + QStringLiteral("/数学/讲义.pdf");
        ASSERT_EQ(row->file().value("dest").toString(), dest);

        row->actionButton()->click();
        // The folder may change only after the download has begun. Before that the row would move
        // to the new folder, as the test above expects.
        ASSERT_TRUE(waitUntil([&] { return row->stateStack()->currentIndex() == LearningFilesItem::ProgressPage; }));
        if (c.paused) {
            row->pauseButton()->click();
            ASSERT_TRUE(waitUntil([&] { return row->actionButton()->text() == QStringLiteral("继续下载"); }, 20000));
        }
        qApp->setProperty("learningFilesPath", moved);
        page.setLearningFolder(moved);
        if (c.rowMadeAgain) {
            // The new row is made while the property already names the new folder. It still has to
            // find the paused download and take over its old destination, or the part already
            // loaded would be lost.
            fill(QStringLiteral("数学"), QStringLiteral("讲义"), QStringLiteral("chunk=3000&chunkDelayMs=15"));
            ASSERT_NE(row, nullptr);
        }
        EXPECT_EQ(row->file().value("dest").toString().toStdString(), dest.toStdString());
        // A row made again is resumed with its action button, a row that was kept with the pause
        // button below its progress. A running download needs no click.
        if (c.paused)
            (c.rowMadeAgain ? row->actionButton() : row->pauseButton())->click();

        ASSERT_TRUE(waitUntil([&] { return row->actionButton()->text() == QStringLiteral("打开"); }, 30000));
        QFile file(dest);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content(FileSize));
        // Hidden files are listed too, so a partial file left beside the finished one would be
        // found.
        EXPECT_EQ(QDir(QFileInfo(dest).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("讲义.pdf")});
        EXPECT_FALSE(QFileInfo::exists(moved)) << "the new folder was written";
        if (c.paused) {
            // The resumed download went on from the bytes it had.
            const QJsonArray requests = testsupport::jsonArray(sim->requests("/files/handout.pdf"));
            ASSERT_GE(requests.size(), 2);
            const QString range = requests.last().toObject().value("headers").toObject().value("range").toString();
            EXPECT_TRUE(range.startsWith("bytes=")) << range.toStdString();
            EXPECT_FALSE(range.startsWith("bytes=0-")) << range.toStdString();
        }
        UrlCatcher catcher;
        row->actionButton()->click();
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls.at(0).toLocalFile().toStdString(), QFileInfo(dest).absolutePath().toStdString());

        // Once it has ended, the row's next download follows the folder again.
        page.setLearningFolder(moved);
        EXPECT_EQ(row->file().value("dest").toString().toStdString(),
                  (moved + QStringLiteral("/数学/讲义.pdf")).toStdString());
    }
}

TEST_F(MaterialDownloadTest, AHostileNameStaysInsideTheLearningFolder)
{
    // Both names try to climb out of the folder. Their slashes are dropped and their dots stay, so
    // "../../outside" becomes the plain folder name "....outside" and "../../../escaped" the file
    // name "......escaped".
    fill(QStringLiteral("../../outside"), QStringLiteral("../../../escaped"), QString());
    ASSERT_NE(row, nullptr);
    row->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] { return row->actionButton()->text() == QStringLiteral("打开"); }, 20000));

    QStringList written;
    // Looks through the whole temporary folder, hidden files included, and sets the served file
    // aside. A download that landed beyond this folder would leave the list empty and fail the
    // count as well.
    QDirIterator it(qstr(tmp.path()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    written.removeAll(files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first(), learning + QStringLiteral("/....outside/......escaped.pdf"));
    // The search above lists files, so an empty folder created outside the learning folder would
    // escape it. The entries at the top are therefore compared too.
    EXPECT_EQ(QDir(qstr(tmp.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"learning", "served"}));
}
