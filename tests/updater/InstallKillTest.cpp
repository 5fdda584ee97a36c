// A patch installation, and the undo of one, killed (SIGKILL) at every step:
// the next start of the real updater always finds a complete install that
// runs. The installing process is this test program started again in the
// "Child" test, which kills itself at the step it is told.
#include "updater/InstallJournal.h"
#include "updater/PatchInstaller.h"
#include "PatchZip.h"
#include "ProgramFolder.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "updater/UpdaterHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using testsupport::qstr;
using testupdater::ProgramFolder;

namespace {

const char kPatchVersion[] = "9.9.9";
const char kKillCheckPath[] = "/brindlewood/version/public/checkVersion.do";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In the child: installs temp/patch.zip of KWO_INSTALL_DIR ("install") or
// undoes its journal ("undo"), killing itself at step KWO_KILL_AT.
TEST(InstallKillChild, Child)
{
    const QByteArray dir = qgetenv("KWO_INSTALL_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "started by InstallKillTest.EveryStepLeavesARunnableInstall";
    ASSERT_TRUE(QDir::setCurrent(QString::fromLocal8Bit(dir)));
    const int killAt = qEnvironmentVariableIntValue("KWO_KILL_AT");
    int reached = 0;
    updater::InstallJournal::setPointHook([&](updater::InstallJournal::Point) {
        if (++reached == killAt)
            ::raise(SIGKILL);
    });
    if (qgetenv("KWO_INSTALL_MODE") == "undo") {
        updater::InstallJournal::rollBack();
    } else {
        updater::UpdaterHost host;
        updater::PatchInstaller installer(host, {});
        QString failText;
        ASSERT_TRUE(installer.install(kPatchVersion, installer.unpack(kPatchVersion), failText));
    }
    updater::InstallJournal::setPointHook({});
}

class InstallKillTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    // Runs the child on the folder; true when it was killed.
    bool runChild(const QString &folder, const char *mode, int killAt)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KWO_INSTALL_DIR", folder);
        env.insert("KWO_INSTALL_MODE", mode);
        env.insert("KWO_KILL_AT", QString::number(killAt));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InstallKillChild.Child"});
        EXPECT_TRUE(child.waitForFinished(testsupport::scaledMs(60000)));
        EXPECT_TRUE(child.exitStatus() == QProcess::CrashExit || child.exitCode() == 0) << mode << killAt;
        return child.exitStatus() == QProcess::CrashExit;
    }
    // The updater of the folder runs, finds it up to date and starts its
    // client; it asked for updates as the version the folder holds, and says
    // it rolled an installation back only when one was cut short.
    void expectRunnable(const QString &folder, const QString &version)
    {
        QFile::remove(folder + "/client.marker");
        const bool interrupted = QFile::exists(folder + "/temp/install.journal");
        ASSERT_TRUE(sim.clearRequests());
        QProcess updater;
        updater.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater.start(folder + "/Updater", {"-not_check_single"});
        ASSERT_TRUE(updater.waitForFinished(testsupport::scaledMs(30000)));
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(updater.exitCode(), 0);
        EXPECT_TRUE(testsupport::waitUntil([&] { return QFile::exists(folder + "/client.marker"); }, 10000));
        const QJsonArray checks = testsupport::jsonArray(sim.requests(kKillCheckPath));
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks.at(0).toObject().value("query").toObject().value("version").toString(), version);
        QString log;
        for (QDirIterator it(folder + "/log", {"*.log"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            log += QString::fromUtf8(readAll(it.next()));
        EXPECT_EQ(log.contains("an interrupted patch installation was rolled back."), interrupted) << qPrintable(log);
        EXPECT_FALSE(QFile::exists(folder + "/temp/install.journal"));
    }
    static QMap<QString, QByteArray> installOf(const QString &folder)
    {
        return ProgramFolder::snapshotOf(folder, {"log", "temp", "client.marker"});
    }
    static void expectInstall(const QString &folder, const QMap<QString, QByteArray> &expected)
    {
        const auto found = installOf(folder);
        EXPECT_EQ(found.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_TRUE(found.value(it.key()) == it.value()) << "differs: " << qPrintable(it.key());
    }

    void killAtEveryStep(bool undoKilled);

    testsupport::TempDir work;
    testsupport::SchoolSim sim; // answers the version check: up to date
};

// Installs the patch in a copy of the program folder killed at every step
// in turn, until one installation completes; with undoKilled the undo is
// killed too, a few times over, before the updater's next start.
void InstallKillTest::killAtEveryStep(bool undoKilled)
{
    const QString oldVersion = QStringLiteral("6.%1.1").arg(::getpid());
    const QString newVersion = QStringLiteral("6.%1.2").arg(::getpid());
    const QByteArray ini = ProgramFolder::ini(30, oldVersion, qstr(sim.url(kKillCheckPath)));
    const QByteArray newIni = ProgramFolder::ini(30, newVersion, qstr(sim.url(kKillCheckPath)));
    const QByteArray updater = readAll(KWO_UPDATER_PROGRAM);
    ASSERT_FALSE(updater.isEmpty());
    ProgramFolder base(ini);
    base.write("Client", "#!/bin/sh\necho old > client.marker\n", true);
    base.write("lib/a.so", "old a");
    base.write("data.txt", "old data");
    base.write("Updater", updater, true);
    // The new updater is the same program with bytes after its end.
    const QByteArray newUpdater = updater + "\n#new\n";
    const QByteArray zip = testupdater::makeZip(qstr(work.file("patch.zip")),
                                                {{"Client", "#!/bin/sh\necho new > client.marker\n"},
                                                 {"lib/a.so", "new a"},
                                                 {"added/new.txt", "added"},
                                                 {"Updater", newUpdater},
                                                 {"Updater.ini", newIni},
                                                 {"data.txt", "new data"}},
                                                {{"Client", 0644}, {"Updater", 0644}});
    const auto oldInstall = installOf(base.path());

    bool completed = false;
    for (int killAt = 1; !completed && killAt < 100; ++killAt) {
        SCOPED_TRACE(killAt);
        const QString folder = qstr(work.file("run" + std::to_string(killAt)));
        ASSERT_EQ(QProcess::execute("cp", {"-a", base.path(), folder}), 0);
        QDir().mkpath(folder + "/temp");
        ASSERT_TRUE(QFile::copy(qstr(work.file("patch.zip")), folder + "/temp/patch.zip"));
        if (runChild(folder, "install", killAt)) {
            for (int undoKill = 1; undoKilled && undoKill <= 3 && runChild(folder, "undo", undoKill); ++undoKill) {
            }
            expectRunnable(folder, oldVersion);
            expectInstall(folder, oldInstall);
            EXPECT_EQ(readAll(folder + "/client.marker"), "old\n");
        } else {
            completed = true;
            expectRunnable(folder, newVersion);
            EXPECT_EQ(readAll(folder + "/Updater"), newUpdater);
            EXPECT_EQ(readAll(folder + "/added/new.txt"), "added");
            EXPECT_EQ(readAll(folder + "/client.marker"), "new\n");
        }
        QDir(folder).removeRecursively();
    }
    EXPECT_TRUE(completed);
}

// The undo is killed too, at ever later steps; the updater's next start
// finishes it.
TEST_F(InstallKillTest, EveryStepLeavesARunnableInstall)
{
    killAtEveryStep(true);
}

// The updater's next start undoes the whole installation itself, before it
// reads its settings: it runs as the version the folder holds again.
TEST_F(InstallKillTest, TheNextStartUndoesTheInstallBeforeItReadsItsSettings)
{
    killAtEveryStep(false);
}

} // namespace
