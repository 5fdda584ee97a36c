// The crash handler in a program that really crashes: the dump file, its
// name, the stored crash dot and the signal that ends the program.
#include <platform/KWOCrashHandler.h>

#include <TempDir.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the crashing program; returns its wait status.
int runCrash(const std::string &dumpDir, const std::string &dot, const char *how)
{
    // The crash happens in a separate program, so the test process survives it and can look at
    // what was left behind.
    const pid_t pid = fork();
    if (pid == 0) {
        // execl returns only when it fails. The exit code 127 then makes WIFSIGNALED false, and
        // the test fails instead of taking this for a crash.
        execl(KWO_CRASH_PROGRAM, KWO_CRASH_PROGRAM, dumpDir.c_str(), dot.c_str(), how, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(CrashHandlerTest, FatalSignalsLeaveADumpAndTheDotAndStillEndTheProgram)
{
    const struct
    {
        const char *how;
        int signal;
    } cases[] = {
        {"segv", SIGSEGV}, {"abort", SIGABRT}, {"fpe", SIGFPE}, {"overflow", SIGSEGV}, {"thread-overflow", SIGSEGV}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // A new folder per case, so the single dump expected below can only come from this crash.
        testsupport::TempDir tmp;
        // The dump folder does not exist yet: the handler makes it.
        const std::string dumpDir = tmp.file("program/dump");
        const std::string dot = R"({"studentName":"小明","liveCartoonMode":0})";
        const int status = runCrash(dumpDir, dot, c.how);
        // True only if a signal ended the program: a handler that wrote its dump and then exited
        // normally would fail here.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const QDir dir(QString::fromStdString(dumpDir));
        const QStringList dumps = dir.entryList({QStringLiteral("*.dmp")}, QDir::Files);
        ASSERT_EQ(dumps.size(), 1);
        // The groups capture code, address and flag as lower-case hex; the time stamp is matched
        // only by its form.
        const QRegularExpression name(QStringLiteral(
            "^棠溪课堂-\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}-Code-([0-9a-f]+)-Addr-([0-9a-f]+)-Flag-([0-9a-f]+)-Para-0\\.dmp$"));
        const QRegularExpressionMatch match = name.match(dumps.first());
        ASSERT_TRUE(match.hasMatch()) << dumps.first().toStdString();
        // The code is the signal number in hex, so SIGSEGV, 11 on Linux, appears as "b".
        EXPECT_EQ(match.captured(1).toInt(nullptr, 16), c.signal);
        if (std::strcmp(c.how, "segv") == 0) {
            EXPECT_EQ(match.captured(2), QStringLiteral("0")); // the null pointer written to
        }

        QFile dump(dir.filePath(dumps.first()));
        ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
        const QByteArray record = dump.readAll();
        // Inside the dump the number is decimal, "signal 11 ". The space after it keeps a longer
        // number from matching.
        EXPECT_TRUE(record.startsWith("signal " + QByteArray::number(c.signal) + " ")) << record.left(80).constData();

        QFile stored(KWOCrashHandler::pendingDotPath(dir.path()));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), QByteArray::fromStdString(dot));
    }
}

TEST(CrashHandlerTest, DumpNameWritesTheNumbersInLowerCaseHexWithoutPadding)
{
    // Date parts are padded to two digits, 3 to "03", but the hex numbers are not: 11 gives "b"
    // and 0x80 gives "80".
    EXPECT_EQ(KWOCrashHandler::dumpFileName(QStringLiteral("棠溪课堂"), 2026, 3, 4, 5, 6, 7, 11, 0xdeadbeef, 0x80),
              QStringLiteral("棠溪课堂-2026_03_04_05_06_07-Code-b-Addr-deadbeef-Flag-80-Para-0.dmp"));
    // Zero must still give one digit, not an empty field.
    EXPECT_EQ(KWOCrashHandler::dumpFileName(QStringLiteral("a"), 1999, 12, 31, 23, 59, 59, 0, 0, 0),
              QStringLiteral("a-1999_12_31_23_59_59-Code-0-Addr-0-Flag-0-Para-0.dmp"));
}

} // namespace
