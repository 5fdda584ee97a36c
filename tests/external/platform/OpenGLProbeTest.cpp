// The OpenGL probe in a program of its own, on X servers in memory with and
// without OpenGL: the probe's child never writes the program's output or
// runs its exit handlers a second time; its answer is kept for the next start
// until the OpenGL set-up changes.
#include <ChildProcess.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QSettings>
#include <QString>

#include <cstdlib>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testsupport::ChildProcess;
using testsupport::ScopedDisplay;
using testsupport::XvfbServer;

// Every line the program writes until it ends, counted.
std::map<std::string, int> runProbeProgram(std::string *ranLine, const std::vector<std::string> &args = {})
{
    std::map<std::string, int> lines;
    ChildProcess program;
    if (!program.start(KWO_PROBE_OUTPUT_PROGRAM, args))
        return lines;
    for (int i = 0; i < 100; ++i) {
        const std::string line = program.readLine(120000);
        if (line.empty())
            break;
        ++lines[line];
        if (line.rfind("ran=", 0) == 0)
            *ranLine = line;
    }
    return lines;
}

void expectEachLineOnce(const std::map<std::string, int> &lines)
{
    for (const char *expected : {"before the probe", "exit handler", "static destructor"}) {
        const auto it = lines.find(expected);
        ASSERT_NE(it, lines.end()) << expected;
        EXPECT_EQ(it->second, 1) << "\"" << expected << "\" came " << it->second << " times";
    }
    for (const auto &[line, count] : lines)
        EXPECT_EQ(count, 1) << line;
}

TEST(OpenGLProbeTest, FailingChildOnADisplayWithoutOpenGLLeavesTheOutputSingle)
{
    XvfbServer server({"-extension", "GLX"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    const ScopedDisplay display(server.display());

    std::string ranLine;
    const std::map<std::string, int> lines = runProbeProgram(&ranLine);
    expectEachLineOnce(lines);
    EXPECT_EQ(ranLine, "ran=0 version=") << "no OpenGL: no version text";
}

TEST(OpenGLProbeTest, AnsweringChildOnADisplayWithOpenGLLeavesTheOutputSingle)
{
    XvfbServer server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    const ScopedDisplay display(server.display());

    std::string ranLine;
    const std::map<std::string, int> lines = runProbeProgram(&ranLine);
    expectEachLineOnce(lines);
    // Xvfb's OpenGL is Mesa's software renderer where it is installed; the
    // probe either reads its version or, without it, reports none.
    ASSERT_FALSE(ranLine.empty());
    if (ranLine != "ran=0 version=") {
        EXPECT_EQ(ranLine.rfind("ran=1 version=", 0), 0u) << ranLine;
    }
}

// One start through the kept answer in file: whether it came from the file,
// and the probe's line.
bool startKept(const std::string &file, std::string *ranLine)
{
    const std::map<std::string, int> lines = runProbeProgram(ranLine, {file});
    expectEachLineOnce(lines);
    return lines.count("kept=1") == 1;
}

TEST(OpenGLProbeTest, TheAnswerIsKeptUntilTheOpenGLSetUpChanges)
{
    XvfbServer server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    const ScopedDisplay display(server.display());
    testsupport::TempDir temp;
    const std::string file = temp.file("data/kwoStudentConfig/openglProbe.ini");

    std::string probed;
    EXPECT_FALSE(startKept(file, &probed));
    if (probed == "ran=0 version=")
        GTEST_SKIP() << "this X server offers no OpenGL";
    ASSERT_EQ(probed.rfind("ran=1 version=", 0), 0u) << probed;

    std::string again;
    EXPECT_TRUE(startKept(file, &again));
    EXPECT_EQ(again, probed);

    // What the answer depends on changes: the probe runs again, and its new
    // answer is kept in turn.
    struct Change
    {
        const char *what;
        std::function<void()> make;
        std::function<void()> undo; // none: nothing to go back to
    };
    const std::vector<Change> changes = {
        {"another Qt or driver",
         [&] {
             QSettings kept(QString::fromStdString(file), QSettings::IniFormat);
             kept.setValue(QStringLiteral("OpenGLProbe/identity"), QStringLiteral("qt=5.0.0;server=other"));
         },
         {}},
        {"a driver chosen by the environment", [] { setenv("GALLIUM_DRIVER", "softpipe", 1); },
         [] { unsetenv("GALLIUM_DRIVER"); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        std::string line;
        EXPECT_FALSE(startKept(file, &line));
        EXPECT_EQ(line.rfind("ran=1 version=", 0), 0u) << line;
        EXPECT_TRUE(startKept(file, &line));
        if (change.undo) {
            change.undo();
            EXPECT_FALSE(startKept(file, &line));
        }
    }
}

TEST(OpenGLProbeTest, AProbeThatDidNotAnswerIsNotKept)
{
    XvfbServer server({"-extension", "GLX"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    const ScopedDisplay display(server.display());
    testsupport::TempDir temp;
    const std::string file = temp.file("openglProbe.ini");
    for (int start = 0; start < 2; ++start) {
        std::string line;
        EXPECT_FALSE(startKept(file, &line));
        EXPECT_EQ(line, "ran=0 version=");
    }
    EXPECT_TRUE(testsupport::readFile(file).empty());
}

TEST(OpenGLProbeTest, NoDisplayMeansNoProbe)
{
    const ScopedDisplay display("");
    std::string ranLine;
    const std::map<std::string, int> lines = runProbeProgram(&ranLine);
    expectEachLineOnce(lines);
    EXPECT_EQ(ranLine, "ran=0 version=");
}

} // namespace
