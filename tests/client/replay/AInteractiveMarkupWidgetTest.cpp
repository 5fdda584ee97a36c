// The replay's marker panel: interactions listed last first and numbered,
// marks with their moments and pictures, the status pages, and pictures
// fetched from the local school server into the picture folder under safe
// names, applied only once they arrived whole. The process runs from a
// program folder of its own.
#include "common/ClassroomCodeTable.h"
#include "replay/AInteractiveMarkupItem.h"
#include "replay/AInteractiveMarkupWidget.h"

#include "widgets/AListWidget.h"
#include "widgets/ATabWidget.h"

#include <kwonetwork/IKWONetworkCenter.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QtTestHelpers.h>
#include <SchoolSim.h>
#include <TempDir.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Shared by the whole suite. The server hands out files of this folder, and being declared after
// it, is destroyed before it.
std::unique_ptr<testsupport::TempDir> g_files;
std::unique_ptr<testsupport::SchoolSim> g_sim;

// The name may carry a query after the file name, such as "a.png?chunk=16&chunkDelayMs=300", which
// shapes how the server sends the file.
QString fileUrl(const std::string &name)
{
    return qstr(g_sim->url("/files/marks/" + name));
}

// Counts what the server has recorded since the last clearRequests(), so a test that counts across
// rounds has to clear in between. A request with a query counts under its plain file name.
int requestsFor(const std::string &name)
{
    return jsonArray(g_sim->requests("/files/marks/" + name)).size();
}

// Rows in the order shown; a row of another class would come back as null.
QList<AInteractiveMarkupItem *> items(AListWidget *list)
{
    QList<AInteractiveMarkupItem *> result;
    for (int i = 0; i < list->count(); ++i)
        result.append(qobject_cast<AInteractiveMarkupItem *>(list->getWidget(i)));
    return result;
}

// The text of the status page that shows, the empty text when the lists show.
QString shownStatus(AInteractiveMarkupWidget *panel)
{
    // Page 0 of the stack holds the status pages and page 1 the lists.
    if (panel->pageStack()->currentIndex() != 0)
        return QString();
    QWidget *page = panel->statusLayout()->currentWidget();
    // The first label with a text speaks for the page, so labels without one are passed over. A
    // page with no text but a button answers "reload", a word of this helper and not one from the
    // screen.
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (!label->text().isEmpty())
            return label->text();
    return page->findChild<QPushButton *>() ? QStringLiteral("reload") : QString();
}

// The timestamp is fixed because the panel makes it part of each mark's object name, which a test
// compares in full.
QJsonObject markerReply(const QJsonArray &markers)
{
    return QJsonObject{
        {"code", "SUCCESS"}, {"timestamp", 1700000000}, {"data", QJsonObject{{"studentMarkers", markers}}}};
}

// The moment is a text of milliseconds, "62000" being 62 seconds. Without an address the mark has
// no picture to fetch.
QJsonObject marker(const QString &rtp, const QString &url = QString())
{
    return QJsonObject{{"relativeTimePoint", rtp}, {"imageUrl", url}};
}

// Gives each test a fresh panel and an empty picture folder, while the server and the files it
// offers are made once and kept. Tests tell a fetched picture from one found on disk by the
// server's request record and by what lies in the folder.
class MarkupPanel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The suite may be set up more than once in a process, as when tests are repeated; the
        // running server is then kept.
        if (g_sim)
            return;
        g_files = std::make_unique<testsupport::TempDir>();
        const QString marks = qstr(g_files->file("marks"));
        QDir().mkpath(marks);
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (const char *name : {"a.png", "b.png", "c.png"})
            ASSERT_TRUE(picture.save(marks + "/" + name));
        // Valid and small as a file, but 5000 pixels wide, so it can only be turned down for its
        // dimensions and not for its bytes.
        QImage huge(5000, 4, QImage::Format_RGB32);
        huge.fill(Qt::red);
        ASSERT_TRUE(huge.save(marks + "/huge.png"));
        // Named like a picture, so only looking at the content can tell that it is none.
        g_files->write("marks/text.png", "not a picture");
        testsupport::SchoolSim::Options options;
        options.filesDir = g_files->path();
        g_sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(g_sim->ok());
    }

    void SetUp() override
    {
        // The server outlives the tests, so the requests of the one before are dropped.
        ASSERT_TRUE(g_sim->clearRequests());
        pictures = qstr(dir.file("pictures"));
        QDir().mkpath(pictures);
        // The search path is set before the panel is made and leads into this test's own temporary
        // folder.
        QDir::setSearchPaths("pictureDir", {pictures});
        // The ids run together and made one safe name: "c/1" cannot climb.
        qApp->setProperty("courseId", "c/1");
        qApp->setProperty("lessonId", "l2");
        qApp->setProperty("qvzStudentId", "30001");
        panel = std::make_unique<AInteractiveMarkupWidget>();
        panel->show();
    }

    void TearDown() override
    {
        // The panel goes first, while its picture folder and the search path are still there.
        panel.reset();
        QDir::setSearchPaths("pictureDir", {});
    }

    // Course "c/1", lesson "l2" and student "30001" lose the slash and join to "c1l230001"; the
    // moment follows, so "1000" gives "c1l2300011000.png".
    QString picturePath(const QString &rtp) const { return pictures + "/c1l230001" + rtp + ".png"; }
    // The whole style sheet of a row with its own picture. It is compared for equality, so a
    // change of the widget's style text has to be made here too.
    QString itemStyle(const QString &rtp) const
    {
        return QStringLiteral("AInteractiveMarkupItem{background:transparent;border-image:url(%1);border-radius:8px;}")
            .arg(picturePath(rtp));
    }

    testsupport::TempDir dir;
    QString pictures;
    std::unique_ptr<AInteractiveMarkupWidget> panel;
};

TEST_F(MarkupPanel, BreakpointsAreListedLastFirstNumberedAndSeekWhereTheyHappened)
{
    panel->setInteractList(QJsonArray{});
    EXPECT_EQ(shownStatus(panel.get()), QStringLiteral("暂无互动"));

    // The layout is set before the rows are made; it decides their width and whether they take the
    // "43" or the "169" pictures.
    panel->setWideLayout(false);
    // Two entries are out of the ordinary: 42 is a code without a kind, and one time carries
    // markup that must be shown as typed.
    panel->setInteractList(jsonArray(R"([{"msgType": 1000005, "showTime": "00:10", "seekTime": 10},
                                         {"msgType": 1000007, "showTime": "01:05", "seekTime": 65},
                                         {"msgType": 1000105, "showTime": "<b>02:00</b>", "seekTime": 120},
                                         {"msgType": 42, "showTime": "03:00", "seekTime": 180}])"));
    const QList<AInteractiveMarkupItem *> listed = items(panel->interactList());
    ASSERT_EQ(listed.size(), 4);
    struct Row
    {
        const char *title;
        const char *time;
        int seek;
        const char *style;
    };
    // The numbers follow the order shown, not the order sent: the entry sent last becomes "1.".
    // With no kind for 42 its row keeps just the number and has no style at all.
    const Row rows[] = {{"1.", "03:00", 180, ""},
                        {"2.课程推荐", "<b>02:00</b>", 120, "courseRecommend43.png"},
                        {"3.红包", "01:05", 65, "redPacket43.png"},
                        {"4.投票互动", "00:10", 10, "vote43.png"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(listed[i]->titleLabel()->text(), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(listed[i]->timeLabel()->text(), QString::fromUtf8(rows[i].time));
        EXPECT_EQ(listed[i]->seekTime(), rows[i].seek);
        EXPECT_EQ(listed[i]->width(), 196) << "4:3 layout";
        if (*rows[i].style)
            EXPECT_TRUE(listed[i]->styleSheet().contains(rows[i].style)) << i;
        else
            EXPECT_TRUE(listed[i]->styleSheet().isEmpty());
    }
    EXPECT_TRUE(testsupport::labelsShowingMarkup(panel.get()).isEmpty());
    // Every kind's picture is there, drawn plain where none is delivered.
    for (const char *picture : {"courseRecommend43", "redPacket43", "vote43", "mark43", "default169", "interaction169"})
        EXPECT_TRUE(QFile::exists(QStringLiteral("imageDir:/interactiveMarkup/%1.png").arg(picture))) << picture;

    // The last argument picks the tab: false opens tab 1 with the interactions, true opens tab 0
    // with the marks.
    panel->showMarkupPage(1, false);
    EXPECT_EQ(panel->tabWidget()->currentIndex(), 1);
    EXPECT_TRUE(panel->interactTabIcon()->styleSheet().contains("interactionIcon.png"));
    EXPECT_TRUE(panel->markTabIcon()->styleSheet().contains("markDefaultIcon.png"));

    QSignalSpy seeks(panel.get(), &AInteractiveMarkupWidget::signalSeekTime);
    // Row 2 is the red packet, sent with a seek time of 65.
    QTest::mouseClick(listed[2], Qt::LeftButton);
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_EQ(seeks.first().at(0).toInt(), 65);
    EXPECT_FALSE(panel->isVisible()) << "a click closes the panel";

    // Shown again, the list is filled anew rather than doubled.
    panel->setInteractList(jsonArray(R"([{"msgType": 1000101, "showTime": "00:01", "seekTime": 1}])"));
    // One row and not five, and its number starts from 1 again.
    ASSERT_EQ(panel->interactList()->count(), 1);
    EXPECT_EQ(items(panel->interactList())[0]->titleLabel()->text(), QStringLiteral("1.互动题"));
}

// A marker takes a kind (its picture and title) for each code that the list
// of codes says the replay's markers offer, and for the student's own mark
// (0); every other code and number beside them has none.
TEST(MarkupItemKind, EachCodeTheListMarksHasItsPictureAndTitleAndNoOtherDoes)
{
    EXPECT_EQ(AInteractiveMarkupItem::kindTitle(0), QStringLiteral("标记"));
    EXPECT_TRUE(AInteractiveMarkupItem::kindStyle(0, true).contains("default169.png"));
    // Three numbers from outside the list, then every code and its successor. A successor can be a
    // code itself, so the table is asked for each number instead of taking it as unknown.
    QList<int> numbers = {-1, 1000000, 2020201};
    for (const int code : ClassroomCodeTable::codes())
        numbers << code << code + 1;
    for (const int number : numbers) {
        const bool marked = ClassroomCodeTable::recordedAs(number, classroomrecording::Marker);
        EXPECT_EQ(!AInteractiveMarkupItem::kindTitle(number).isEmpty(), marked) << number;
        // A kind needs its picture in both layouts, and a number without a kind may have one in
        // neither.
        for (const bool wide : {true, false})
            EXPECT_EQ(!AInteractiveMarkupItem::kindStyle(number, wide).isEmpty(), marked) << number;
    }
    // The loop only tells empty from filled; these checks pin one title and one picture to their
    // codes.
    EXPECT_EQ(AInteractiveMarkupItem::kindTitle(static_cast<int>(ClassroomCode::CourseRecommendStart)),
              QStringLiteral("课程推荐"));
    EXPECT_TRUE(AInteractiveMarkupItem::kindStyle(static_cast<int>(ClassroomCode::RedPacket), false)
                    .contains("interactiveMarkup/redPacket43.png"));
}

TEST_F(MarkupPanel, MarksShowTheirMomentAndSeekToItsSecond)
{
    struct Case
    {
        const char *rtp;
        const char *shown;
        int seek;
    };
    // Milliseconds become whole seconds, so 3723000 is 3723 s, shown as 01:02:03. The display
    // wraps after a day: 90000000 is 90000 s or 25 hours and shows 01:00:00, while the seek time
    // stays 90000. A text that is no number counts as 0.
    const Case cases[] = {{"62000", "01:02", 62},
                          {"5000", "00:05", 5},
                          {"3723000", "01:02:03", 3723},
                          {"90000000", "01:00:00", 90000},
                          {"../x", "00:00", 0}};
    QJsonArray markers;
    for (const Case &c : cases)
        markers.append(marker(c.rtp));
    QSignalSpy downloads(KWONetworkCenter::getInstance()->getIKWOResOperator()->getObject(),
                         SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    panel->updateMarkInfo(markerReply(markers));
    const QList<AInteractiveMarkupItem *> listed = items(panel->markList());
    ASSERT_EQ(listed.size(), 5);
    // Marks keep the order they were sent in, unlike the interactions, and are numbered from 1.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(listed[i]->titleLabel()->text(), QStringLiteral("标记%1").arg(i + 1));
        EXPECT_EQ(listed[i]->timeLabel()->text(), QString::fromUtf8(cases[i].shown)) << cases[i].rtp;
        EXPECT_EQ(listed[i]->seekTime(), cases[i].seek) << cases[i].rtp;
        // The moment and the reply's timestamp joined, as in "620001700000000".
        EXPECT_EQ(listed[i]->objectName(), QString::fromUtf8(cases[i].rtp) + "1700000000");
        EXPECT_TRUE(listed[i]->styleSheet().contains("default169.png"));
    }
    panel->showMarkupPage(1, true);
    EXPECT_EQ(panel->pageStack()->currentIndex(), 1);
    EXPECT_EQ(panel->tabWidget()->currentIndex(), 0);
    EXPECT_TRUE(panel->markTabIcon()->styleSheet().contains("markIcon.png"));

    QSignalSpy seeks(panel.get(), &AInteractiveMarkupWidget::signalSeekTime);
    QTest::mouseClick(listed[0], Qt::LeftButton);
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_EQ(seeks.first().at(0).toInt(), 62);

    // A second reply while marks are listed adds nothing.
    panel->updateMarkInfo(markerReply(QJsonArray{marker("1000")}));
    EXPECT_EQ(panel->markList()->count(), 5);
    EXPECT_TRUE(panel->pendingDownloads().isEmpty()) << "no picture address, nothing fetched";
}

TEST_F(MarkupPanel, StatusPagesTellWhyNothingIsListed)
{
    QSignalSpy reload(panel.get(), &AInteractiveMarkupWidget::signalReload);
    // A reply whose code is not a success leads to the reload button, while the successful but
    // empty one further down leads to a text.
    panel->updateMarkInfo(QJsonObject{{"code", "ERROR"}, {"data", QJsonObject{}}});
    EXPECT_EQ(shownStatus(panel.get()), QStringLiteral("reload"));
    // Asking for the mark tab keeps the reload button in front.
    panel->showMarkupPage(1, true);
    EXPECT_EQ(shownStatus(panel.get()), QStringLiteral("reload"));
    QTest::mouseClick(panel->reloadButton(), Qt::LeftButton);
    EXPECT_EQ(reload.count(), 1);

    panel->updateMarkInfo(markerReply(QJsonArray{}));
    EXPECT_EQ(shownStatus(panel.get()), QStringLiteral("暂无标记"));
    panel->showMarkupPage(1, false);
    EXPECT_EQ(shownStatus(panel.get()), QStringLiteral("暂无互动"));

    // A picked tab hides the player's scroll bar.
    QSignalSpy scrollBar(panel.get(), &AInteractiveMarkupWidget::signalShowVideoScrollBar);
    panel->tabWidget()->stackedWidgetChanged();
    // Called by name through the meta-object, which also reaches slots that are not public. Index
    // 0 is the mark tab, so the page turns from the interactions' text to the marks'.
    QMetaObject::invokeMethod(panel.get(), "slotLabelChangedIndex", Q_ARG(int, 0));
    EXPECT_EQ(shownStatus(panel.get()), QStringLiteral("暂无标记"));
    // Both calls above may emit, so only the last value counts.
    ASSERT_FALSE(scrollBar.isEmpty());
    EXPECT_FALSE(scrollBar.last().at(0).toBool());

    // A press beside the lists closes the panel, one on them does not.
    panel->resize(1424, 800);
    // The two presses go to different widgets: this one to the page stack itself, the later one to
    // the panel around it.
    QTest::mousePress(panel->pageStack(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(panel->isVisible());
    QTest::mousePress(panel.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MarkupPanel, PicturesComeFromDiskOrAWholeDownloadUnderSafeNames)
{
    // Saved under the name the panel will look for before the reply comes in, and in another size
    // and color than the server's files.
    QImage onDisk(32, 18, QImage::Format_RGB32);
    onDisk.fill(Qt::green);
    ASSERT_TRUE(onDisk.save(picturePath("1000")));
    QObject *res = KWONetworkCenter::getInstance()->getIKWOResOperator()->getObject();
    QSignalSpy finished(res, SIGNAL(signalDownloadFinished(bool, QJsonObject)));

    panel->updateMarkInfo(markerReply(QJsonArray{
        marker("1000", fileUrl("a.png")),       // on disk: used at once
        marker("2000", fileUrl("b.png")),       // fetched, then shown
        marker("../x", fileUrl("c.png")),       // not a moment: no picture at all
        marker("3000", fileUrl("missing.png")), // not found: default background
        marker("4000", fileUrl("huge.png")),    // too large to show
        marker("5000", fileUrl("text.png")),    // not a picture
        marker("6000", "file:///etc/hostname"), // not a web address: not fetched
    }));
    const QList<AInteractiveMarkupItem *> listed = items(panel->markList());
    ASSERT_EQ(listed.size(), 7);
    EXPECT_EQ(listed[0]->styleSheet(), itemStyle("1000"));
    // Waiting are 2000, 3000, 4000 and 5000. The first mark has its file, "../x" is no moment and
    // the file address is not fetched, so these three never start a download.
    EXPECT_EQ(panel->pendingDownloads().size(), 4);

    // Failed downloads leave the pending list as well, so an empty list means that each has been
    // answered, not that each went well.
    ASSERT_TRUE(waitUntil([&] { return panel->pendingDownloads().isEmpty(); }));
    EXPECT_EQ(listed[1]->styleSheet(), itemStyle("2000"));
    for (int i : {2, 3, 4, 5, 6})
        EXPECT_TRUE(listed[i]->styleSheet().contains("default169.png")) << i;
    // No request at all for a.png, which was on disk, nor for c.png, whose moment was refused
    // before its address was used.
    EXPECT_EQ(requestsFor("a.png"), 0);
    EXPECT_EQ(requestsFor("b.png"), 1);
    EXPECT_EQ(requestsFor("c.png"), 0);
    // Only the two good pictures stay in the folder, and nothing elsewhere.
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"c1l2300011000.png", "c1l2300012000.png"}));
    // The folder above the pictures must hold no file; the picture folder itself is a directory
    // and is not listed by this filter.
    EXPECT_EQ(QDir(qstr(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A panel that is cleared or deleted stops the pictures it still awaits, and
// nothing of them stays in the picture folder.
TEST_F(MarkupPanel, ClearingOrDeletingThePanelDuringADownloadStopsItAndLeavesNothing)
{
    QObject *res = KWONetworkCenter::getInstance()->getIKWOResOperator()->getObject();
    for (bool deletePanel : {false, true}) {
        SCOPED_TRACE(deletePanel ? "deleted" : "cleared");
        // Each round starts on a panel of its own, in place of the one from SetUp or from the
        // round before.
        panel = std::make_unique<AInteractiveMarkupWidget>();
        // A moment of its own per round gives each its own file name.
        const QString rtp = deletePanel ? "7000" : "8000";
        QFile::remove(picturePath(rtp));
        ASSERT_TRUE(g_sim->clearRequests());
        QSignalSpy finished(res, SIGNAL(signalDownloadFinished(bool, QJsonObject)));
        // The signal is looked up by this text at run time, so its spelling has to match the
        // declaration letter for letter.
        QSignalSpy stopped(res, SIGNAL(signalDownloadPasued(QJsonObject)));
        QSignalSpy paused(panel.get(), &AInteractiveMarkupWidget::signalDownloadPause);
        // An interaction is listed too, so that clearing can be seen to empty both lists.
        panel->setInteractList(jsonArray(R"([{"msgType": 1000005, "showTime": "00:10", "seekTime": 10}])"));
        // Slow enough that it is still under way when the panel lets go.
        panel->updateMarkInfo(markerReply(QJsonArray{marker(rtp, fileUrl("a.png?chunk=16&chunkDelayMs=300"))}));
        ASSERT_EQ(panel->pendingDownloads().size(), 1);
        // Copied now, because a deleted panel can no longer be asked which task it had.
        const QJsonObject task = panel->pendingDownloads().first();
        // The request must have reached the server first; otherwise the round could pass with a
        // download that had not begun.
        ASSERT_TRUE(waitUntil([&] { return requestsFor("a.png") == 1; }));
        if (deletePanel) {
            panel.reset();
        } else {
            panel->clearDownloads();
            EXPECT_EQ(panel->markList()->count(), 0);
            EXPECT_EQ(panel->interactList()->count(), 0);
            EXPECT_TRUE(panel->pendingDownloads().isEmpty());
            // Only the cleared panel can be checked for its own pause signal; for the deleted one
            // the downloader's stop signal below has to do.
            ASSERT_EQ(paused.count(), 1);
            EXPECT_EQ(paused.first().at(0).toJsonObject(), task);
        }
        // Waits for either ending, so a download that runs on fails at the next check instead of
        // using up the time limit.
        ASSERT_TRUE(waitUntil([&] { return !stopped.isEmpty() || !finished.isEmpty(); }, 30000));
        EXPECT_TRUE(finished.isEmpty()) << "the download ran on after the panel let go";
        ASSERT_EQ(stopped.size(), 1);
        EXPECT_EQ(stopped.first().at(0).toJsonObject(), task);
        // Hidden files are listed as well, so a partial file left under such a name would show.
        EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden), QStringList{});
        if (!deletePanel) {
            // The next reply fetches the picture again, whole this time.
            ASSERT_TRUE(g_sim->clearRequests());
            // The same moment is accepted again because clearing emptied the list; a reply that
            // comes while marks are listed is ignored.
            panel->updateMarkInfo(markerReply(QJsonArray{marker(rtp, fileUrl("a.png"))}));
            ASSERT_EQ(panel->markList()->count(), 1);
            ASSERT_TRUE(waitUntil([&] { return panel->pendingDownloads().isEmpty(); }));
            EXPECT_EQ(items(panel->markList())[0]->styleSheet(), itemStyle(rtp));
            EXPECT_EQ(requestsFor("a.png"), 1);
            // The next round expects an empty folder, so this round's whole picture is taken away.
            ASSERT_TRUE(QFile::remove(picturePath(rtp)));
        }
    }
}

// A picture announced larger than the bound, or one that grows past it
// without saying so, ends there: neither is fetched whole (both would stall
// for a minute halfway), and nothing of them is left.
TEST_F(MarkupPanel, PicturesPastTheBoundEndAtTheBoundAndLeaveNothing)
{
    // Taken from the widget, so the sizes here follow when the bound is changed.
    const qint64 bound = AInteractiveMarkupWidget::kMaxPictureBytes;
    // One and a half times the bound, which a length announced up front gives away before the
    // content has come.
    g_files->write("marks/big.png", std::string(std::size_t(bound + bound / 2), 'x'));
    // 16 MiB of text, sent compressed: only its unpacked size passes the bound.
    ASSERT_TRUE(g_sim->addRoute(
        R"({"method":"GET","path":"/marks/endless.png","body":"0123456789abcdef","repeat":1048576,"stallMs":60000})"));
    QObject *res = KWONetworkCenter::getInstance()->getIKWOResOperator()->getObject();
    QSignalSpy finished(res, SIGNAL(signalDownloadFinished(bool, QJsonObject)));

    panel->updateMarkInfo(markerReply(QJsonArray{
        marker("9100", fileUrl("big.png?stallAfter=2097152&stallMs=60000")),
        marker("9200", qstr(g_sim->url("/marks/endless.png"))),
    }));
    ASSERT_EQ(panel->pendingDownloads().size(), 2);
    // The wait is shorter than the 60 seconds that either reply stalls, so it only succeeds when
    // both downloads are ended at the bound.
    ASSERT_TRUE(waitUntil([&] { return panel->pendingDownloads().isEmpty(); }, 40000));
    // Passing the bound is reported as a finished download that failed, unlike a cleared panel's
    // download, which is reported as stopped.
    ASSERT_EQ(finished.size(), 2);
    for (const QList<QVariant> &answer : finished)
        EXPECT_FALSE(answer.at(0).toBool());
    // The marks stay listed and usable; only their picture falls back to the default.
    for (AInteractiveMarkupItem *item : items(panel->markList()))
        EXPECT_TRUE(item->styleSheet().contains("default169.png"));
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

} // namespace
