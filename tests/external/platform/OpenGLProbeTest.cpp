// The OpenGL probe in a program of its own, on X servers in memory with and
// without OpenGL: the probe's child never writes the program's output or
// runs its exit handlers a second time.
#include <ChildProcess.h>
#include <XvfbServer.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testsupport::ChildProcess;
using testsupport::ScopedDisplay;
using testsupport::XvfbServer;

// Every line the program writes until it ends, counted.
std::map<std::string, int> runProbeProgram(std::string *ranLine)
{
    std::map<std::string, int> lines;
    ChildProcess program;
    if (!program.start(KWO_PROBE_OUTPUT_PROGRAM, {}))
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

TEST(OpenGLProbeTest, NoDisplayMeansNoProbe)
{
    const ScopedDisplay display("");
    std::string ranLine;
    const std::map<std::string, int> lines = runProbeProgram(&ranLine);
    expectEachLineOnce(lines);
    EXPECT_EQ(ranLine, "ran=0 version=");
}

} // namespace
