/*
 * Checks the preloading of games: the manager asks the school server which packages a lesson's
 * games need, a preloader per lesson downloads them, and a game's folder is unpacked from its base
 * package and its own archive. The tests run the real network code against a local server, with
 * the API request redirected by HostedHttpOperator and the archives fetched by full URL. Work goes
 * on in the event loop and on an unpacking thread, so most checks poll with a time limit. They
 * cover reuse, separation of lessons and refusal of bad input.
 */
#include "services/KWOPreloadManager.h"
#include "services/KWOPreloader.h"

#include "HostedHttpOperator.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "ZipWriter.h"

#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using testsupport::jsonArray;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// A file that cannot be opened reads as empty, so comparing with the expected text also covers a
// missing file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Folders and files below root as relative paths. Sorted, because the iterator promises no order
// and the lists are compared whole.
QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

class PreloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        filesDir = qstr(tmp.file("files"));
        QDir().mkpath(filesDir);
        {
            // Both this archive and the game's hold an index.html, so the text found after
            // unpacking tells which was unpacked last. Each writer has a block of its own and is
            // gone before the server starts.
            testzip::ZipWriter base(filesDir + "/base-1.zip");
            ASSERT_TRUE(base.addFile("common/base.js", "base"));
            ASSERT_TRUE(base.addFile("index.html", "from base"));
        }
        {
            testzip::ZipWriter game(filesDir + "/game-101.zip");
            ASSERT_TRUE(game.addFile("index.html", "game 101"));
        }
        {
            // The good entry comes first, so unpacking entry by entry would leave ok.txt behind. A
            // game folder lies four levels below preloadDir (time, course, lesson, game), so four
            // steps up would put escaped.txt into preloadDir itself.
            testzip::ZipWriter hostile(filesDir + "/hostile.zip");
            ASSERT_TRUE(hostile.addFile("ok.txt", "ok"));
            ASSERT_TRUE(hostile.addFile("../../../../escaped.txt", "evil"));
        }
        testsupport::SchoolSim::Options options;
        options.filesDir = filesDir.toStdString();
        sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(sim->ok());

        preloadDir = qstr(tmp.file("program/preloadDir"));
        QDir().mkpath(preloadDir);
        QDir::setSearchPaths("preloadDir", {preloadDir});

        IKWONetworkCenter *centre = KWONetworkCenter::getInstance();
        // The API request names no host and would otherwise go to the configured one; the wrapper
        // sends it to the local server. Downloads need no such help, as their URLs are complete.
        http = std::make_unique<HostedHttpOperator>(centre->getIKWOHttpOperator(), qstr(sim->baseUrl()));
        res = centre->getIKWOResOperator();
        // The manager has no operators of its own here, so this comes before any startPreload.
        manager.setOperators(http.get(), res);
    }

    void TearDown() override { QDir::setSearchPaths("preloadDir", {}); }

    QString fileUrl(const char *name) const { return qstr(sim->url(std::string("/files/") + name)); }

    // Sets the one reply given to every preload request, whichever lesson or games it is for.
    // Called before startPreload, so that the route is there when the request arrives.
    void answerPreload(const QJsonArray &games, const QJsonArray &bases)
    {
        const QJsonObject reply{{"success", true},
                                {"data", QJsonObject{{"gameList", games}, {"basePackageList", bases}}}};
        const QJsonObject route{
            {"method", "POST"}, {"path", "/tav/learning/studentWin/user/interact/game/preload"}, {"json", reply}};
        ASSERT_TRUE(sim->addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString()));
    }

    testsupport::TempDir tmp;
    QString filesDir;
    QString preloadDir;
    std::unique_ptr<testsupport::SchoolSim> sim;
    // Declared before the manager, which is given a plain pointer to it and is destroyed first.
    std::unique_ptr<HostedHttpOperator> http;
    IKWOResOperator *res = nullptr;
    KWOPreloadManager manager;
};

TEST_F(PreloadTest, DownloadsAPackagePerGameAndUnpacksGameWithItsBase)
{
    answerPreload(
        QJsonArray{QJsonObject{
            {"gameId", 101}, {"resourceUrl", fileUrl("game-101.zip")}, {"packageId", "base-1"}, {"gameName", "Count"}}},
        QJsonArray{QJsonObject{{"packageId", "base-1"}, {"packageUrl", fileUrl("base-1.zip")}}});
    // Set up before the preload starts, so that no finished download is missed; the counts below
    // rely on it.
    QSignalSpy downloads(res->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    // The first part of the preload folder's path is a time in milliseconds, checked below to be
    // no earlier than this.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    manager.startPreload("c7", "d9", QJsonArray{101});

    // Keeps the last list of requests seen while polling. If none arrives in time the list is
    // empty, and the size check after it fails.
    const QJsonArray requests = [&] {
        QJsonArray r;
        waitUntil([&] {
            return !(r = jsonArray(sim->requests("/tav/learning/studentWin/user/interact/game/preload"))).isEmpty();
        });
        return r;
    }();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(requests.first().toObject().value("body").toString().toUtf8()).object(),
              (QJsonObject{{"idList", QJsonArray{101}}}));

    KWOPreloader *preloader = manager.preloader("c7", "d9");
    ASSERT_NE(preloader, nullptr);
    const QString folder = preloader->folder();
    // The folder is <milliseconds>/<course>/<lesson> below preloadDir, here three parts ending in
    // c7 and d9.
    const QStringList parts = QDir(preloadDir).relativeFilePath(folder).split('/');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_GE(parts.at(0).toLongLong(), before);
    EXPECT_EQ(parts.at(1), "c7");
    EXPECT_EQ(parts.at(2), "d9");

    EXPECT_TRUE(manager.getPreloadPath("c7", "d9", "101").isEmpty()) << "not ready before the download";
    // Two downloads: the game's archive and its base package.
    ASSERT_TRUE(waitUntil([&] { return downloads.count() >= 2; }, 15000));
    // Archives are stored under their ids, not under the names in their URLs: game-101.zip becomes
    // 101/101.zip.
    EXPECT_TRUE(QFileInfo(folder + "/101/101.zip").isFile());
    EXPECT_TRUE(QFileInfo(folder + "/basePackage/base-1.zip").isFile());

    // Unpacked on a thread of its own: ready a moment after the downloads.
    QString path;
    ASSERT_TRUE(waitUntil([&] { return !(path = manager.getPreloadPath("c7", "d9", "101")).isEmpty(); }));
    EXPECT_EQ(path, folder + "/101");
    // The base package first, then the game over it.
    EXPECT_EQ(readAll(path + "/index.html"), QByteArray("game 101"));
    EXPECT_EQ(readAll(path + "/common/base.js"), QByteArray("base"));
    EXPECT_TRUE(manager.getPreloadPath("c7", "other", "101").isEmpty());
    EXPECT_TRUE(manager.getPreloadPath("c7", "d9", "102").isEmpty());

    // Unpacked once: a second start of the game finds the folder as the
    // game left it.
    {
        // Changes the unpacked page, so that unpacking a second time would be seen as the old text
        // coming back. The block closes the file before it is read again.
        QFile page(path + "/index.html");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write("state of the game");
    }
    EXPECT_EQ(manager.getPreloadPath("c7", "d9", "101"), path);
    // Gives an unpacking thread, had one been started, time to overwrite the page.
    QTest::qWait(50);
    EXPECT_EQ(readAll(path + "/index.html"), QByteArray("state of the game"));

    // Nothing of this preload is under way: it no longer listens.
    EXPECT_FALSE(preloader->isListening());
}

TEST_F(PreloadTest, HostileIdsUrlsAndArchivesAreRefused)
{
    // Each entry has one thing wrong: an id that is a path, a URL that is not HTTP, an archive
    // with a bad entry, and a base package whose id is a path. g_hostile has a good id and URL, so
    // it is downloaded and refused only when unpacked.
    answerPreload(
        QJsonArray{
            QJsonObject{{"gameId", "../../escape"}, {"resourceUrl", fileUrl("game-101.zip")}, {"packageId", "base-1"}},
            QJsonObject{{"gameId", "g-file"}, {"resourceUrl", "file:///etc/passwd"}, {"packageId", "base-1"}},
            QJsonObject{{"gameId", "g_hostile"}, {"resourceUrl", fileUrl("hostile.zip")}, {"packageId", "base-1"}}},
        QJsonArray{QJsonObject{{"packageId", "../base"}, {"packageUrl", fileUrl("base-1.zip")}},
                   QJsonObject{{"packageId", "base-1"}, {"packageUrl", fileUrl("base-1.zip")}}});
    QSignalSpy downloads(res->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    manager.startPreload("c1", "d1", QJsonArray{"../../escape", "g-file", "g_hostile"});
    KWOPreloader *preloader = manager.preloader("c1", "d1");
    ASSERT_NE(preloader, nullptr);
    // Connected before the event loop runs again, so the outcome cannot slip by during the waits
    // that follow.
    QSignalSpy unpacked(preloader, &KWOPreloader::signalUnpacked);
    // Only the hostile archive and the good base package are fetched.
    ASSERT_TRUE(waitUntil([&] { return downloads.count() >= 2; }, 15000));
    // Running into the time limit is the good case here: half a second passes without a third
    // download.
    waitUntil([&] { return downloads.count() > 2; }, 500);
    EXPECT_EQ(downloads.count(), 2);
    EXPECT_EQ(jsonArray(sim->requests("/files/game-101.zip")).size(), 0);

    // The signal may have come during the waits above, and waitForSignal might then wait for
    // another, so the count is looked at first.
    ASSERT_TRUE(unpacked.count() > 0 || testsupport::waitForSignal(unpacked, 5000));
    EXPECT_EQ(unpacked.first(), (QVariantList{"g_hostile", false}));
    const QString folder = preloader->folder();
    // The whole tree is compared: the refused ids have left no folder, and g_hostile holds just
    // its archive.
    EXPECT_EQ(tree(folder),
              (QStringList{"basePackage", "basePackage/base-1.zip", "g_hostile", "g_hostile/g_hostile.zip"}));
    EXPECT_TRUE(manager.getPreloadPath("c1", "d1", "../../escape").isEmpty());
    EXPECT_TRUE(manager.getPreloadPath("c1", "d1", "g-file").isEmpty());

    // The archive with an entry leaving the game folder is not unpacked.
    EXPECT_TRUE(manager.getPreloadPath("c1", "d1", "g_hostile").isEmpty());
    EXPECT_FALSE(QFile::exists(folder + "/g_hostile/ok.txt"));
    // Searches the whole temporary folder, so the file would be found however many levels up it
    // had landed.
    EXPECT_TRUE(tree(qstr(tmp.path())).filter("escaped").isEmpty());
}

TEST_F(PreloadTest, APreloadIgnoresRepliesAndDownloadsOfOthers)
{
    answerPreload(
        QJsonArray{QJsonObject{{"gameId", 5}, {"resourceUrl", fileUrl("game-101.zip")}, {"packageId", "base-1"}}},
        QJsonArray{QJsonObject{{"packageId", "base-1"}, {"packageUrl", fileUrl("base-1.zip")}}});
    QSignalSpy downloads(res->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    // Lesson "1" and lesson "10" of one course: one folder name is the start of the other's.
    manager.startPreload("c", "1", QJsonArray{5});
    manager.startPreload("c", "10", QJsonArray{5});
    // Two archives for each of the two lessons. Both share one operator, so each preloader sees
    // the other's results as well.
    ASSERT_TRUE(waitUntil([&] { return downloads.count() >= 4; }, 15000));
    KWOPreloader *one = manager.preloader("c", "1");
    KWOPreloader *ten = manager.preloader("c", "10");
    ASSERT_NE(one->requestId(), ten->requestId());
    // Each lesson must give the game from its own folder, although ".../1" is the beginning of
    // ".../10".
    EXPECT_TRUE(waitUntil([&] { return manager.getPreloadPath("c", "1", "5") == one->folder() + "/5"; }));
    EXPECT_TRUE(waitUntil([&] { return manager.getPreloadPath("c", "10", "5") == ten->folder() + "/5"; }));

    // A new preload of the same lesson uses the packages already there.
    manager.startPreload("c", "1", QJsonArray{5});
    // The same preloader still serves the lesson, and no third request follows the two already
    // sent.
    EXPECT_EQ(manager.preloader("c", "1"), one);
    EXPECT_EQ(jsonArray(sim->requests("/tav/learning/studentWin/user/interact/game/preload")).size(), 2);

    // One for games not asked for before replaces the entry; the old one stays a child.
    QPointer<KWOPreloader> old = one;
    manager.startPreload("c", "1", QJsonArray{5, 6});
    EXPECT_NE(manager.preloader("c", "1"), old.data());
    EXPECT_FALSE(old.isNull());
    EXPECT_EQ(old->parent(), &manager);
    // Two more than the four before: the new preloader fetches the game and the base package into
    // a folder of its own.
    ASSERT_TRUE(waitUntil([&] { return downloads.count() >= 6; }, 15000));

    // Its packages gone from the disk (a later day's clean-up), the lesson is preloaded anew.
    KWOPreloader *current = manager.preloader("c", "1");
    // Waits until unpacking is done, so that no thread is still writing into the folder when it is
    // removed.
    ASSERT_TRUE(waitUntil([&] { return !manager.getPreloadPath("c", "1", "5").isEmpty(); }));
    ASSERT_TRUE(QDir(current->folder()).removeRecursively());
    manager.startPreload("c", "1", QJsonArray{5});
    EXPECT_NE(manager.preloader("c", "1"), current);
    // Six so far and two again, since neither archive was left on the disk.
    ASSERT_TRUE(waitUntil([&] { return downloads.count() >= 8; }, 15000));
}

// The pairs are chosen so that their ids run together: "c1" with "23" and "c12" with "3" both give
// "c123". A key that joined course and lesson without a separator would mix them up.
TEST_F(PreloadTest, LessonsOfOneCourseNeverShareAPreload)
{
    // No packages at all, so this test is about requests and entries alone.
    answerPreload(QJsonArray{}, QJsonArray{});
    manager.startPreload("c1", "23", QJsonArray{5});
    // Several notices of one lesson: one request, one preloader.
    manager.startPreload("c1", "23", QJsonArray{5});
    manager.startPreload("c1", "23", QJsonArray{5});
    ASSERT_NE(manager.preloader("c1", "23"), nullptr);
    EXPECT_EQ(manager.preloader("c12", "3"), nullptr);
    EXPECT_EQ(manager.preloader("c1", "2"), nullptr);
    manager.startPreload("c12", "3", QJsonArray{5});
    EXPECT_NE(manager.preloader("c12", "3"), manager.preloader("c1", "23"));
    const char *path = "/tav/learning/studentWin/user/interact/game/preload";
    ASSERT_TRUE(waitUntil([&] { return jsonArray(sim->requests(path)).size() >= 2; }));
    // An answer without packages ends the preload: it stops listening.
    ASSERT_TRUE(waitUntil([&] { return !manager.preloader("c12", "3")->isListening(); }));
    // Time for a further request to arrive, if one of the repeated starts had sent it. One per
    // lesson makes two.
    QTest::qWait(50);
    EXPECT_EQ(jsonArray(sim->requests(path)).size(), 2);
}

// An id becomes a folder and file name, so letters, digits, "_" and "-" pass, while separators,
// dots, spaces and the empty id do not. "a\n" is there because a pattern ending in "$" can also
// match before a final line break.
TEST(PreloadIdTest, OnlyPlainIdsAreSafe)
{
    for (const char *good : {"101", "abc_DEF-9"})
        EXPECT_TRUE(KWOPreloader::isSafeId(good)) << good;
    for (const char *bad : {"", "..", ".", "a/b", "a\\b", "a b", "a.zip", "é", "a\n"})
        EXPECT_FALSE(KWOPreloader::isSafeId(QString::fromUtf8(bad))) << bad;
}

} // namespace
