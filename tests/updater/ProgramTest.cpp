// The real updater program in a temporary program folder.
#include "PatchZip.h"
#include "ProgramFolder.h"
#include "QtTestHelpers.h"
#include "RuntimeFolderAttack.h"
#include "SchoolSim.h"
#include "updater/Controller.h"
#include "updater/SingleApplication.h"

#include "common/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using testsupport::qstr;
using testupdater::ProgramFolder;

namespace {

const char kProgramCheckPath[] = "/brindlewood/version/public/checkVersion.do";

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        // A version of its own per test run, so that parallel runs never share a lock.
        version = QStringLiteral("7.%1.3").arg(::getpid());
        folder.reset(new ProgramFolder(ProgramFolder::ini(30, version, qstr(sim.url(kProgramCheckPath)))));
        ASSERT_TRUE(QFile::copy(KWO_UPDATER_PROGRAM, folder->file("Updater")));
        // The stub client leaves a marker with its arguments.
        folder->write("Client", "#!/bin/sh\necho started \"$@\" > client.marker\n", true);
    }
    void TearDown() override { folder.reset(); }

    int runUpdater(const QStringList &args = {}, int timeoutMs = 30000, const QString &workingFolder = QString())
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setWorkingDirectory(workingFolder);
        p.start(folder->file("Updater"), args);
        if (!p.waitForFinished(testsupport::loadScaledMs(timeoutMs))) {
            p.kill();
            p.waitForFinished();
            return -100;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    bool clientStarted() const
    {
        return testsupport::waitUntil([&] { return QFile::exists(folder->file("client.marker")); }, 5000);
    }
    QString logText() const
    {
        QString text;
        const QString dir = folder->file("log/Updater_" + version);
        for (const QString &name : QDir(dir).entryList({"*.log"}))
            text += QString::fromUtf8(folder->read("log/Updater_" + version + "/" + name));
        return text;
    }

    // Serves the zip as a forced patch to this run's version.
    // query: of the patch's URL, for the server's pacing of it.
    void offerPatch(const QByteArray &zip, const QString &query = QString())
    {
        files.write("patch.zip", zip.toStdString());
        const QJsonObject patch{{"version", version + "1"},
                                {"isForceUpdate", 1},
                                {"url", qstr(sim.url("/files/patch.zip")) + (query.isEmpty() ? "" : "?" + query)},
                                {"size", zip.size()},
                                {"sha256", testupdater::sha256Hex(zip)}};
        const QJsonObject route{
            {"method", "POST"},
            {"path", kProgramCheckPath},
            {"json",
             QJsonObject{{"status", 1}, {"body", QJsonObject{{"version", ""}, {"patchs", QJsonArray{patch}}}}}}};
        ASSERT_TRUE(sim.addRoute(QJsonDocument(route).toJson().toStdString()));
    }
    mode_t modeOf(const QString &relative) const
    {
        struct stat st;
        return ::lstat(QFile::encodeName(folder->file(relative)).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    testsupport::TempDir files;
    testsupport::SchoolSim sim{testsupport::SchoolSim::Options{{}, files.path()}};
    QString version;
    std::unique_ptr<ProgramFolder> folder;
};

TEST_F(ProgramTest, AForcedPatchInstallsAndStartsTheClient)
{
    folder->write("sub/a.so", "old a");
    const QByteArray newIni = ProgramFolder::ini(30, version, qstr(sim.url(kProgramCheckPath)), "sub/a.so");
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"sub/a.so", "new a"},
                                                                {"Updater.ini", newIni},
                                                                {"Updater", "#!/bin/sh\necho new updater\n"},
                                                                {"b.dat", "b"}}));

    EXPECT_EQ(runUpdater(), 0);
    EXPECT_TRUE(clientStarted());
    EXPECT_EQ(folder->read("sub/a.so"), "new a");
    EXPECT_EQ(folder->read("b.dat"), "b");
    EXPECT_EQ(folder->read("Updater.ini"), newIni);
    EXPECT_EQ(folder->read("Updater"), "#!/bin/sh\necho new updater\n");
    EXPECT_EQ(QDir(folder->file("temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_EQ(QDir(folder->path()).entryList({"Updater_20*"}, QDir::Files).size(), 1);
    const QString log = logText();
    EXPECT_TRUE(log.contains("[Debug File: Line:0 Func: Time:")) << qPrintable(log.left(500));
    EXPECT_TRUE(log.contains("patch uncompress success."));
    EXPECT_TRUE(log.contains("\r\n"));
    const QJsonArray checks = testsupport::jsonArray(sim.requests(kProgramCheckPath));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.at(0).toObject().value("rawQuery").toString(),
              QStringLiteral("appId=30&platformId=2&version=%1").arg(version));
}

TEST_F(ProgramTest, APatchKeepsTheProgramsRunnable)
{
    folder->write("helper", "#!/bin/sh\nexit 3\n", true);
    folder->write("script", "not yet a program", false);
    QFile real(KWO_UPDATER_PROGRAM);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray newUpdater = real.readAll() + "\n#patched\n"; // the same program, other bytes
    // Replacements packed without execute bits keep those of the files
    // they replace, and one packed with them gains them; new files take
    // the archive's bits, less the umask and never set-user id.
    const QByteArray newClient = "#!/bin/sh\necho patched \"$@\" > client.marker\n";
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")),
                                    {{"Client", newClient},
                                     {"helper", "#!/bin/sh\nexit 0\n"},
                                     {"Updater", newUpdater},
                                     {"tool", "#!/bin/sh\nexit 0\n"},
                                     {"notes.txt", "n"},
                                     {"su", "#!/bin/sh\nexit 0\n"},
                                     {"script", "#!/bin/sh\nexit 0\n"}},
                                    {{"Client", 0644},
                                     {"helper", 0600},
                                     {"Updater", 0644},
                                     {"tool", 0775},
                                     {"notes.txt", 0666},
                                     {"su", 04755},
                                     {"script", 0755}}));
    const mode_t mask = ::umask(0);
    ::umask(mask);

    EXPECT_EQ(runUpdater(), 0);
    ASSERT_TRUE(clientStarted());
    EXPECT_EQ(folder->read("Client"), newClient);
    EXPECT_EQ(folder->read("client.marker"), "patched\n");
    EXPECT_EQ(folder->read("Updater"), newUpdater);
    for (const char *program : {"Client", "helper", "Updater"})
        EXPECT_TRUE(modeOf(program) & S_IXUSR) << program;
    EXPECT_EQ(modeOf("tool"), 0775 & ~mask);
    EXPECT_EQ(modeOf("notes.txt"), 0666 & ~mask);
    EXPECT_EQ(modeOf("su"), 0755 & ~mask);
    EXPECT_EQ(QProcess::execute(folder->file("helper"), {}), 0);
    EXPECT_TRUE(modeOf("script") & S_IXUSR) << "a file that became a program cannot run";
    EXPECT_EQ(QProcess::execute(folder->file("script"), {}), 0);

    // The patched updater runs: up to date, it starts the patched client.
    QFile::remove(folder->file("client.marker"));
    ASSERT_TRUE(sim.resetRoutes());
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_TRUE(clientStarted());
}

TEST_F(ProgramTest, OneRunPerVersionAndAStaleLockIsTakenOver)
{
    // An updater held in its version check by a slow reply.
    ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": "/brindlewood/version/public/checkVersion.do",
                                 "delayMs": 20000, "json": {"status": 1, "body": {}}})"));
    QProcess first;
    first.start(folder->file("Updater"), QStringList());
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return logText().contains("step check version."); }, 10000));

    EXPECT_EQ(runUpdater(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("process \"Updater_%1\" already runing!").arg(version)));
    EXPECT_FALSE(QFile::exists(folder->file("client.marker")));
    // Started from another folder (with no Updater.ini) it is the same updater.
    const QString elsewhere = qstr(files.file("elsewhere"));
    QDir().mkpath(elsewhere);
    EXPECT_EQ(runUpdater({}, 30000, elsewhere), 0);
    EXPECT_EQ(logText().count(QStringLiteral("already runing!")), 2);
    EXPECT_FALSE(QFile::exists(folder->file("client.marker")));

    // Killed: its lock is left behind, and the next start runs anyway.
    ::kill(first.processId(), SIGKILL);
    first.waitForFinished();
    EXPECT_TRUE(QFile::exists(updater::SingleApplication::lockPath("Updater_" + version)));
    ASSERT_TRUE(sim.resetRoutes());
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_TRUE(clientStarted());
}

TEST_F(ProgramTest, UpToDateStartsTheClientEvenBesideARunningCopyWhenTold)
{
    // A copy holding the lock (another process of this version).
    QLockFile held(updater::SingleApplication::lockPath("Updater_" + version));
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(runUpdater({"-not_check_single"}), 0);
    EXPECT_TRUE(clientStarted());
    EXPECT_TRUE(logText().contains("don't need update."));
}

// Told to pass the check of its key, the updater installs beside a copy
// that holds it: the program folder's lock is its own.
TEST_F(ProgramTest, PassingTheKeysCheckAForcedPatchIsInstalled)
{
    QLockFile held(updater::SingleApplication::lockPath("Updater_" + version));
    ASSERT_TRUE(held.tryLock(0));
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "b"}}));
    EXPECT_EQ(runUpdater({"-not_check_single"}), 0);
    EXPECT_TRUE(clientStarted());
    EXPECT_EQ(folder->read("b.dat"), "b");
}

// An installation cut short that had already written the patch's
// Updater.ini (another version, so another instance key) and added a file.
class InterruptedInstallTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        oldIni = folder->read("Updater.ini");
        newVersion = version + "9";
        newIni = ProgramFolder::ini(30, newVersion, qstr(sim.url(kProgramCheckPath)));
        folder->write("temp/backup/ini", oldIni);
        folder->write("Updater.ini", newIni);
        folder->write("new.dat", "new");
        folder->write("temp/install.journal", "R\tUpdater.ini\tini\nA\tnew.dat\n");
    }
    QString logOf(const QString &key) const
    {
        QString text;
        for (const QString &name : QDir(folder->file("log/" + key)).entryList({"*.log"}))
            text += QString::fromUtf8(folder->read("log/" + key + "/" + name));
        return text;
    }

    QByteArray oldIni, newIni;
    QString newVersion;
};

// The roll-back runs before the log's name is known: its step lines reach
// the log all the same, before its summary.
TEST_F(InterruptedInstallTest, TheRollBackStepsReachTheLog)
{
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_TRUE(clientStarted());
    EXPECT_EQ(folder->read("Updater.ini"), oldIni);
    EXPECT_FALSE(QFile::exists(folder->file("new.dat")));
    const QString log = logText();
    const int added = log.indexOf("roll back A new.dat");
    const int ini = log.indexOf("roll back R Updater.ini");
    const int summary = log.indexOf("an interrupted patch installation was rolled back.");
    EXPECT_GE(added, 0) << qPrintable(log);
    EXPECT_GT(ini, added) << qPrintable(log);
    EXPECT_GT(summary, ini) << qPrintable(log);
}

// An updater of the version the patch installs starts while the updater
// that installs it still runs (it holds its own key's lock and the program
// folder's): it neither undoes the installation under way nor runs.
TEST_F(InterruptedInstallTest, AnInstallationUnderWayIsLeftToItsUpdater)
{
    QLockFile installing(updater::SingleApplication::lockPath("Updater_" + version));
    ASSERT_TRUE(installing.tryLock(0));
    QLockFile installingFolder(updater::SingleApplication::folderLockPath(folder->path()));
    ASSERT_TRUE(installingFolder.tryLock(0));
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_FALSE(QFile::exists(folder->file("client.marker")));
    EXPECT_EQ(folder->read("Updater.ini"), newIni);
    EXPECT_EQ(folder->read("new.dat"), "new");
    EXPECT_TRUE(QFile::exists(folder->file("temp/install.journal")));
    EXPECT_TRUE(logOf("Updater_" + newVersion).contains("already runing!"));

    // Once it has ended (here: its locks are free), the next start finishes
    // the roll-back.
    installing.unlock();
    installingFolder.unlock();
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_TRUE(clientStarted());
    EXPECT_EQ(folder->read("Updater.ini"), oldIni);
    EXPECT_FALSE(QFile::exists(folder->file("temp/install.journal")));
}

// Without $XDG_RUNTIME_DIR, another user who made the temporary folder's
// runtime folders first cannot hold the updater's lock: it lies in a folder
// of this user's own, and the updater runs.
TEST_F(ProgramTest, TheLockNeverLiesInAFolderOfAnotherUser)
{
    testsupport::RuntimeFolderAttack attack(files.path());
    if (!attack.possible())
        GTEST_SKIP() << "needs root to stand in for another user";
    const QString lock = updater::SingleApplication::lockPath("Updater_" + version);
    EXPECT_TRUE(kwo::RuntimeFolder::isPrivate(QFileInfo(lock).path())) << lock.toStdString();
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_TRUE(clientStarted());
}

// The updater in a mount namespace of its own, with small file systems
// (tmpfs) mounted where a full disk or a read-only folder is wanted: the
// only way to make a folder that root cannot write.
class MountedProgramTest : public InterruptedInstallTest
{
protected:
    void SetUp() override
    {
        InterruptedInstallTest::SetUp();
        if (HasFatalFailure())
            return;
        // The interrupted installation only where a case asks for it.
        folder->write("Updater.ini", oldIni);
        QFile::remove(folder->file("new.dat"));
        QFile::remove(folder->file("temp/install.journal"));
        QDir(folder->file("temp")).removeRecursively();
        const QString probe = qstr(files.file("probe"));
        QDir().mkpath(probe);
        if (QProcess::execute("unshare", {"-m", "mount", "-t", "tmpfs", "-o", "size=4k", "tmpfs", probe}) != 0)
            GTEST_SKIP() << "no mount namespace with a tmpfs of its own here";
    }
    // Every log of the program folder (of each version's updater).
    QString allLogs() const
    {
        QString text;
        for (const QString &key : QDir(folder->file("log")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            text += logOf(key);
        return text;
    }
    // Starts the updater with a tmpfs mounted for each "OPTIONS@FOLDER";
    // waits until it shows a box (the box's text is logged first) or ends,
    // and ends it if it still runs. Returns the run's log.
    QString runMounted(const QStringList &mounts,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QDir(folder->file("log")).removeRecursively();
        const QString script = QStringLiteral(
            "set -e; while [ \"$1\" != -- ]; do mount -t tmpfs -o \"${1%%@*}\" tmpfs \"${1#*@}\"; shift; done; "
            "shift; exec \"$@\"");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start("unshare",
                QStringList{"-m", "sh", "-c", script, "sh"} + mounts + QStringList{"--", folder->file("Updater")});
        EXPECT_TRUE(p.waitForStarted());
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return p.state() == QProcess::NotRunning || allLogs().contains("box:"); }, 30000));
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        return allLogs();
    }
    static QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(QRandomGenerator::global()->generate());
        return bytes;
    }
};

// A runtime folder that cannot hold the lock (here read-only): the updater
// holds no lock, so it neither undoes an installation that may be another
// updater's under way, nor installs; an offer that is not forced, or none,
// still starts the client.
TEST_F(MountedProgramTest, WithoutItsLockTheUpdaterChangesNothing)
{
    const QString runtime = qstr(files.file("runtime"));
    QDir().mkpath(runtime);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    const QStringList readOnly{"ro,mode=0700@" + runtime};
    const QString noLock = updater::Controller::noLockText();

    // An installation cut short: neither rolled back nor used.
    folder->write("Updater.ini", newIni);
    folder->write("new.dat", "new");
    folder->write("temp/install.journal", "R\tUpdater.ini\tini\nA\tnew.dat\n");
    folder->write("temp/backup/ini", oldIni);
    QString log = runMounted(readOnly, env);
    EXPECT_TRUE(log.contains("box: " + noLock)) << qPrintable(log);
    EXPECT_EQ(folder->read("Updater.ini"), newIni);
    EXPECT_EQ(folder->read("new.dat"), "new");
    EXPECT_TRUE(QFile::exists(folder->file("temp/install.journal")));
    EXPECT_FALSE(QFile::exists(folder->file("client.marker")));

    // A forced patch is not fetched.
    folder->write("Updater.ini", oldIni);
    QFile::remove(folder->file("new.dat"));
    QDir(folder->file("temp")).removeRecursively();
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "b"}}));
    log = runMounted(readOnly, env);
    EXPECT_TRUE(log.contains("box: " + noLock)) << qPrintable(log);
    EXPECT_TRUE(testsupport::jsonArray(sim.requests("/files/patch.zip")).isEmpty());
    EXPECT_FALSE(QFile::exists(folder->file("b.dat")));
    EXPECT_FALSE(QFile::exists(folder->file("client.marker")));

    // Up to date, the client starts as ever.
    ASSERT_TRUE(sim.resetRoutes());
    runMounted(readOnly, env);
    EXPECT_TRUE(clientStarted());
}

// A full disk or a read-only folder is told as what it is, in place of a
// bare failure to download, unpack or install: the download's in one piece
// or in many (the write fails while the transfer still runs), the install's
// where the program folder holds no room for a file of the patch.
TEST_F(MountedProgramTest, AFullOrReadOnlyDiskIsToldAsSuch)
{
    struct Case
    {
        const char *name;
        const char *options;
        const char *mountedAt; // below the program folder
        const char *entry;     // the patch's one file
        QByteArray content;
        const char *query; // of the patch's URL
        const char *text;
    };
    const QByteArray large = randomBytes(256 * 1024);
    const Case cases[] = {
        {"read-only", "ro", "temp", "b.dat", "b", "", "没有写入权限（文件夹只读），无法保存更新文件，请检查后重试！"},
        {"full while downloading", "size=64k", "temp", "b.dat", large, "",
         "磁盘空间不足，无法保存更新文件，请清理磁盘后重试！"},
        {"full while downloading in pieces", "size=64k", "temp", "b.dat", large, "chunk=32768&chunkDelayMs=100",
         "磁盘空间不足，无法保存更新文件，请清理磁盘后重试！"},
        {"full while unpacking", "size=256k", "temp", "b.dat", QByteArray(2 * 1024 * 1024, 'a'), "",
         "磁盘空间不足，无法解压更新文件，请清理磁盘后重试！"},
        {"full while installing", "size=64k", "sub", "sub/b.dat", large, "",
         "磁盘空间不足，无法安装更新文件，请清理磁盘后重试！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.resetRoutes());
        QDir().mkpath(folder->file("temp"));
        QDir().mkpath(folder->file(c.mountedAt));
        offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{c.entry, c.content}}),
                   QString::fromLatin1(c.query));
        const QString log = runMounted({QString::fromLatin1(c.options) + "@" + folder->file(c.mountedAt)});
        EXPECT_TRUE(log.contains("box: " + QString::fromUtf8(c.text))) << qPrintable(log.right(1500));
        EXPECT_FALSE(QFile::exists(folder->file(c.entry)));
        EXPECT_FALSE(QFile::exists(folder->file("client.marker")));
    }
}

// "-not_check_single" skips the check of this version's key only: the
// program folder's lock, held by an updater installing into it, is never
// passed.
TEST_F(ProgramTest, TheProgramFoldersLockIsNeverPassed)
{
    offerPatch(testupdater::makeZip(qstr(files.file("p.zip")), {{"b.dat", "b"}}));
    QLockFile installing(updater::SingleApplication::folderLockPath(folder->path()));
    ASSERT_TRUE(installing.tryLock(0));
    EXPECT_EQ(runUpdater({"-not_check_single"}), 0);
    EXPECT_TRUE(logText().contains("already runing!"));
    EXPECT_FALSE(QFile::exists(folder->file("b.dat")));
    EXPECT_TRUE(testsupport::jsonArray(sim.requests("/files/patch.zip")).isEmpty());
    EXPECT_FALSE(QFile::exists(folder->file("client.marker")));
}

} // namespace
