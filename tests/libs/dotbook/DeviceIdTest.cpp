/*
 * Runs real commands through DeviceId and checks what remains of their output as the device id.
 * read starts the command without a shell and gives the cleaned output, from which the command's
 * last word is gone in any letter case and whose lines are joined by single spaces. cached sits on
 * top and remembers an answer by its command, so the test for it uses commands that no other test
 * runs.
 */
#include "dotbook/DeviceId.h"

#include <TempDir.h>

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using dotbook::DeviceId;

namespace {

TEST(DeviceIdTest, CleansCommandOutput)
{
    // The last word of this command is the header wmic prints, which is why it is what gets
    // removed. For "cat /etc/machine-id" that word is the path, which the output does not contain.
    const QString wmic = QStringLiteral("wmic cpu get processorid");
    const struct
    {
        const char *name;
        QString command;
        QString output;
        QString expected;
    } cases[] = {
        {"header and line ends", wmic, QStringLiteral("ProcessorId       \r\r\nBFEBFBFF000906EA  \r\r\n\r\r\n"),
         QStringLiteral("BFEBFBFF000906EA")},
        {"several lines joined by single spaces", wmic,
         QStringLiteral("ProcessorId\r\nBFEBFBFF000906EA\r\n  178BFBFF00A20F12\t\r\n"),
         QStringLiteral("BFEBFBFF000906EA 178BFBFF00A20F12")},
        {"header in any letter case, also inside a line", wmic, QStringLiteral("PROCESSORID\nAprocessorIdB\n"),
         QStringLiteral("AB")},
        {"nothing printed", wmic, QString(), QString()},
        {"only the header", wmic, QStringLiteral("ProcessorId\r\n"), QString()},
        {"machine-id file", QStringLiteral("cat /etc/machine-id"), QStringLiteral("0123456789abcdef0123456789abcdef\n"),
         QStringLiteral("0123456789abcdef0123456789abcdef")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceId::clean(c.output, c.command), c.expected);
    }
}

// In the second call a shell would end echo at the semicolon and print just "id". Here echo prints
// all its arguments, and the final x goes as the command's last word.
TEST(DeviceIdTest, RunsTheCommandWithoutShell)
{
    EXPECT_EQ(DeviceId::read(QStringLiteral("echo ProcessorId ABC123 processorid")), QStringLiteral("ABC123"));
    // Shell syntax is passed to the program as plain arguments.
    EXPECT_EQ(DeviceId::read(QStringLiteral("echo id; touch /tmp/never x")), QStringLiteral("id; touch /tmp/never"));
}

TEST(DeviceIdTest, DefaultCommandReadsTheMachineId)
{
    QFile file(QStringLiteral("/etc/machine-id"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no /etc/machine-id on this machine";
    const QString expected = QString::fromLatin1(file.readAll()).trimmed();
    EXPECT_EQ(DeviceId::read(QStringLiteral("cat /etc/machine-id")), expected);
}

TEST(DeviceIdTest, FailingOrSilentCommandsGiveEmptyId)
{
    EXPECT_TRUE(DeviceId::read(QStringLiteral("/nonexistent/command processorid")).isEmpty());
    EXPECT_TRUE(DeviceId::read(QString()).isEmpty());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(DeviceId::read(QStringLiteral("sleep 20"), 200).isEmpty());
    // The limit given is 200 ms. Ten seconds is generous for a slow machine but well under the 20
    // the command sleeps, so read cannot have waited for it.
    EXPECT_LT(timer.elapsed(), 10000);
}

// A command that answered is run once in the program; one that gave no
// answer is run again at the next call.
TEST(DeviceIdTest, AnAnswerIsKeptAndNoAnswerIsAskedAgain)
{
    testsupport::TempDir dir;
    const QString runs = QString::fromStdString(dir.file("runs"));
    const QString silentRuns = QString::fromStdString(dir.file("silent-runs"));
    // Each run adds a line to a file, so the line count is the number of runs. The outer quotes
    // keep the script one argument of sh.
    const QString answering = QStringLiteral("sh -c \"echo run >> '%1'; echo ID-7\"").arg(runs);
    const QString silent = QStringLiteral("sh -c \"echo run >> '%1'\"").arg(silentRuns);
    const auto runsIn = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };

    EXPECT_EQ(DeviceId::cached(answering), QStringLiteral("ID-7"));
    EXPECT_EQ(DeviceId::cached(answering), QStringLiteral("ID-7"));
    EXPECT_EQ(runsIn(runs), 1);
    // read goes past the kept answer and runs the command again.
    EXPECT_EQ(DeviceId::read(answering), QStringLiteral("ID-7"));
    EXPECT_EQ(runsIn(runs), 2);

    EXPECT_TRUE(DeviceId::cached(silent).isEmpty());
    EXPECT_TRUE(DeviceId::cached(silent).isEmpty());
    EXPECT_EQ(runsIn(silentRuns), 2);
}

} // namespace
