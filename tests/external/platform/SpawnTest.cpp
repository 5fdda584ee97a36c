// Starting programs without copying the test process: output, waits and
// bounds of a run, and detached starts that leave no child behind.
#include <platform/KWOSpawn.h>

#include <QtTestHelpers.h>
#include <TempDir.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a test can poll for it before the started
// program has created it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With WNOHANG, waitpid gives 0 while a child still runs and the pid of one that has ended but was
// not collected; both count as a child left. Only -1 with ECHILD means there is none. The call
// collects an ended child itself, so a second call could pass where the first failed.
bool noChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(SpawnTest, RunGivesTheStandardOutputOfAProgramThatEnds)
{
    const struct
    {
        const char *name;
        QString program;
        QStringList args;
        qint64 maxBytes;
        QByteArray output;
        int exitCode;
    } cases[] = {
        {"found on PATH", "echo", {"a b", "$HOME"}, 1 << 20, "a b $HOME\n", 0},
        {"standard input is empty", "cat", {}, 1 << 20, "", 0},
        {"standard error is not kept", "sh", {"-c", "echo err >&2; echo out; exit 3"}, 1 << 20, "out\n", 3},
        {"output beyond the bound is dropped", "head", {"-c", "100000", "/dev/zero"}, 1000, QByteArray(1000, '\0'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No shell lies in between, so "$HOME" must come back as those five characters. In the
        // last case head writes 100000 bytes, 1000 are kept, and its exit code must still be 0.
        const KWOSpawn::Output out = KWOSpawn::run(c.program, c.args, 10000, c.maxBytes);
        EXPECT_TRUE(out.started);
        EXPECT_TRUE(out.ran);
        EXPECT_EQ(out.exitCode, c.exitCode);
        EXPECT_EQ(out.standardOutput, c.output);
    }
    EXPECT_TRUE(noChildLeft());
}

TEST(SpawnTest, RunEndsAProgramThatOutlastsItsWaitAndKeepsWhatItWrote)
{
    const KWOSpawn::Output missing = KWOSpawn::run(QStringLiteral("/nonexistent/program"), {}, 1000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.ran);

    // The second script closes its standard output before it sleeps, so the output ends long
    // before the program does. The wait must bound that run too.
    for (const QStringList &args :
         {QStringList{"-c", "echo early; sleep 20"}, QStringList{"-c", "echo early; exec 1>&-; sleep 20"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QElapsedTimer timer;
        timer.start();
        // Long enough for the shell to write under load; far shorter than its sleep.
        const KWOSpawn::Output late = KWOSpawn::run(QStringLiteral("sh"), args, 1500);
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_TRUE(late.started);
        EXPECT_FALSE(late.ran);
        EXPECT_EQ(late.standardOutput, QByteArray("early\n"));
        EXPECT_TRUE(noChildLeft());
    }
}

TEST(SpawnTest, DetachedStartsTheProgramWithItsArgumentsAsTheyAreAndLeavesNoChild)
{
    testsupport::TempDir dir;
    const QString file = QString::fromStdString(dir.file("args"));
    // After -c and the script, sh takes the next argument as $0, here the file, and the rest as
    // "$@". printf repeats its format for each value, which gives the parent's pid, then the three
    // arguments, each closed by a bar.
    ASSERT_TRUE(KWOSpawn::detached(QStringLiteral("/bin/sh"), {"-c", "printf '%s|' \"$PPID\" \"$@\" > \"$0\"", file,
                                                               "a b", "$HOME", "\"q\"; touch x"}));
    EXPECT_TRUE(noChildLeft());
    ASSERT_TRUE(testsupport::waitUntil([&] { return readFile(file).endsWith('|'); }, 10000));
    const QList<QByteArray> written = readFile(file).split('|');
    // Four values each closed by a bar split into five pieces, the last one empty.
    ASSERT_EQ(written.size(), 5);
    // Its parent was the shell in between, never this process.
    EXPECT_NE(written[0].toLongLong(), QCoreApplication::applicationPid());
    EXPECT_EQ(written[1], "a b");
    EXPECT_EQ(written[2], "$HOME");
    EXPECT_EQ(written[3], "\"q\"; touch x");

    const QString plain = QString::fromStdString(dir.file("plain"));
    // Creates an empty file without execute permission: it exists but cannot be started.
    QFile(plain).open(QIODevice::WriteOnly);
    EXPECT_FALSE(KWOSpawn::detached(plain, {}));
    EXPECT_FALSE(KWOSpawn::detached(QStringLiteral("/nonexistent/program"), {}));
    EXPECT_FALSE(KWOSpawn::detached(QStringLiteral("no-such-program-on-path"), {}));
    EXPECT_TRUE(noChildLeft());
}

} // namespace
