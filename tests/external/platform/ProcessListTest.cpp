/*
 * Checks the listing of running programs in two ways: against a real child process started under a
 * name of its own, and against a small process folder written by the test, where the expected list
 * is known exactly.
 */
#include "platform/KWOProcessList.h"

#include "QtTestHelpers.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::qstr;

TEST(ProcessListTest, NamesTheUsersRunningProgramsByExactFileName)
{
    testsupport::TempDir dir;
    // A copy of sleep under a mixed-case name of our own.
    const QString program = qstr(dir.file("KwoSleeper"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess child;
    // Thirty seconds keeps the child alive through the checks; it is killed afterwards.
    child.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());

    const QStringList names = KWOProcessList::runningProgramNames();
    EXPECT_TRUE(names.contains(QStringLiteral("KwoSleeper")));
    EXPECT_TRUE(names.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_TRUE(KWOProcessList::isRunning(QStringLiteral("kwosleeper"), Qt::CaseInsensitive));
    EXPECT_FALSE(KWOProcessList::isRunning(QStringLiteral("kwosleeper"), Qt::CaseSensitive));
    // A leading part of the name is not a match, even when case is ignored.
    EXPECT_FALSE(KWOProcessList::isRunning(QStringLiteral("KwoSleep"), Qt::CaseInsensitive));
    EXPECT_FALSE(KWOProcessList::isRunning(QString(), Qt::CaseInsensitive));

    child.kill();
    // Waiting lets the killed child be reaped before its absence is checked.
    child.waitForFinished();
    EXPECT_FALSE(KWOProcessList::isRunning(QStringLiteral("KwoSleeper")));
}

TEST(ProcessListTest, ReadsAProcFolderLaidOutByTheTest)
{
    testsupport::TempDir dir;
    // The explicit length keeps the embedded zero bytes: 15 for the path, 1, 4 for "-log" and 1
    // make 21. Only the path's last part becomes the name.
    dir.write("proc/12/cmdline", std::string("/opt/app/Client\0-log\0", 21));
    // A folder whose name is not a number is no process, and the empty command line of 40 below
    // gives no name.
    dir.write("proc/self-ish/cmdline", std::string("Other\0", 6));
    dir.write("proc/40/cmdline", "");
    EXPECT_EQ(KWOProcessList::runningProgramNames(qstr(dir.file("proc"))), QStringList({"Client"}));
}
