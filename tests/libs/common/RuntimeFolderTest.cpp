// The runtime folder is always one of this user's own: folders that another
// user made first, or that others may enter, are passed over.
#include "common/RuntimeFolder.h"

#include "RuntimeFolderAttack.h"

#include <TempDir.h>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(RuntimeFolderTest, AnotherUsersOrASharedFolderIsNeverUsed)
{
    testsupport::TempDir tmp;
    testsupport::RuntimeFolderAttack attack(tmp.path());
    if (!attack.possible())
        GTEST_SKIP() << "needs root to stand in for another user";

    // A runtime folder that others may enter is not taken; the temporary
    // folder's name was taken first by another user: the cache folder's.
    const QString cacheOwn = attack.cacheFolder() + QStringLiteral("/kwo-runtime-") + QString::number(::geteuid());
    const QString open = QString::fromStdString(tmp.file("open-runtime"));
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    qputenv("XDG_RUNTIME_DIR", open.toLocal8Bit());
    const QString folder = kwo::RuntimeFolder::path();
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(kwo::RuntimeFolder::isPrivate(folder)) << folder.toStdString();
    EXPECT_EQ(folder, cacheOwn);

    // The other user removes their folder again: the next start still uses
    // the same folder (one that moved would hold no lock of the first).
    attack.withdraw();
    const QString own = kwo::RuntimeFolder::path();
    EXPECT_EQ(own, cacheOwn);
    EXPECT_TRUE(kwo::RuntimeFolder::isPrivate(own));
    EXPECT_FALSE(QFileInfo::exists(attack.tempFolder()));
    // A private $XDG_RUNTIME_DIR comes first.
    const QString runtime = QString::fromStdString(tmp.file("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    EXPECT_EQ(kwo::RuntimeFolder::path(), runtime);
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
