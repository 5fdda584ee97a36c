// A patch installation makes what it installed durable before its journal
// goes: a power loss after that must not leave an empty or missing file that
// nothing can roll back any more.
#include "updater/FolderSync.h"
#include "updater/InstallJournal.h"
#include "updater/PatchInstaller.h"
#include "PatchZip.h"
#include "ProgramFolder.h"
#include "updater/UpdaterHost.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

using namespace updater;
using testupdater::ProgramFolder;

namespace {

TEST(InstallSyncTest, NewFilesAreSyncedBeforeTheirRenameAndFoldersBeforeTheJournalGoes)
{
    ProgramFolder program(ProgramFolder::ini(30, QStringLiteral("1.0.0"), QStringLiteral("http://127.0.0.1:9/")));
    program.write("data.txt", "old data");
    program.write("lib/a.so", "old a");
    QDir().mkpath(program.file("temp"));
    testupdater::makeZip(program.file("temp/patch.zip"),
                         {{"data.txt", "new data"}, {"lib/a.so", "new a"}, {"added/sub/new.txt", "added"}});

    // Every sync and the journal's last moment, in order, by path relative
    // to the program folder.
    const QString root = QDir::currentPath();
    QStringList steps;
    FolderSync::setHook([&](FolderSync::Kind kind, const QString &path) {
        const QString relative = QDir(root).relativeFilePath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        steps << (kind == FolderSync::Kind::File ? QStringLiteral("file ") : QStringLiteral("folder "))
                     + (relative.isEmpty() ? QStringLiteral(".") : relative);
    });
    InstallJournal::setPointHook([&](InstallJournal::Point point) {
        if (point == InstallJournal::Point::Commit)
            steps << QStringLiteral("commit");
    });
    UpdaterHost host;
    PatchInstaller installer(host, {});
    QString failText;
    const bool installed = installer.install(QStringLiteral("9.9.9"), installer.unpack(QStringLiteral("9.9.9")),
                                             failText);
    FolderSync::setHook({});
    InstallJournal::setPointHook({});
    ASSERT_TRUE(installed) << qPrintable(failText);
    EXPECT_EQ(program.read("lib/a.so"), "new a");
    EXPECT_EQ(program.read("added/sub/new.txt"), "added");

    const QString trace = steps.join(QStringLiteral(" | "));
    const int commit = steps.indexOf(QStringLiteral("commit"));
    ASSERT_GE(commit, 0) << qPrintable(trace);
    int lastFile = -1;
    // Synced under the name it has beside its target, so before the rename.
    for (const char *file : {"data.txt", "lib/a.so", "added/sub/new.txt"}) {
        const int at = steps.indexOf(QStringLiteral("file %1.kwo-new").arg(QLatin1String(file)));
        EXPECT_TRUE(at >= 0 && at < commit) << file << ": " << qPrintable(trace);
        lastFile = std::max(lastFile, at);
    }
    // Each folder with a new entry (a renamed file, a made folder).
    for (const char *folder : {".", "lib", "added", "added/sub"}) {
        const int at = steps.lastIndexOf(QStringLiteral("folder %1").arg(QLatin1String(folder)), commit);
        EXPECT_TRUE(at > lastFile && at < commit) << folder << ": " << qPrintable(trace);
    }
    // The journal's removal is on disk before the backups go.
    const int journalGone = steps.indexOf(QStringLiteral("folder temp"), commit);
    EXPECT_GT(journalGone, commit) << qPrintable(trace);
    EXPECT_FALSE(QFileInfo::exists(program.file("temp/install.journal")));
}

} // namespace
