// Finding and ending this user's processes by their exact program name.
#include <platform/KWOProcessList.h>
#include <platform/KWOProcesses.h>

#include <TempDir.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(ProcessesTest, FindsAndKillsOnlyProgramsOfThatExactName)
{
    testsupport::TempDir tmp;
    // The process id makes the name unique to this run, so killByName cannot hit programs of
    // another run.
    const QString name = QStringLiteral("Harlow-%1").arg(QCoreApplication::applicationPid());
    const QString program = QString::fromStdString(tmp.file(name.toStdString()));
    // This name only adds a letter at the end, so matching by prefix would find and kill it too.
    const QString other = program + QStringLiteral("x");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), other));

    QProcess first, second, longer;
    first.start(program, {QStringLiteral("30")});
    second.start(program, {QStringLiteral("30")});
    longer.start(other, {QStringLiteral("30")});
    ASSERT_TRUE(first.waitForStarted() && second.waitForStarted() && longer.waitForStarted());

    QList<qint64> found = KWOProcessList::processIds(name);
    // Both lists are sorted because the order of the ids found is not part of the check.
    std::sort(found.begin(), found.end());
    QList<qint64> expected{first.processId(), second.processId()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // Without a case argument the match is case-sensitive.
    EXPECT_TRUE(KWOProcessList::processIds(name.toUpper()).isEmpty());
    EXPECT_TRUE(KWOProcessList::processIds(QString()).isEmpty());

    // The return value counts the processes ended, here the two of that exact name.
    EXPECT_EQ(KWOProcesses::killByName(name), 2);
    EXPECT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(second.waitForFinished(5000));
    // QProcess reports CrashExit for a child ended by a signal, which tells the kill from sleep
    // finishing by itself.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    // The program with a longer name runs on.
    EXPECT_EQ(longer.state(), QProcess::Running);
    longer.kill();
    longer.waitForFinished(5000);
}

} // namespace
