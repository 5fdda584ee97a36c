#include "rycommon/private/UtilProgress.h"

#include "TempDir.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

using RYL::UtilProgress;
namespace fs = std::filesystem;

namespace {

using rycommontest::waitFor;

// A copy of a long-running program under a name no other process has. It
// is started without arguments, so it has to run on its own: "yes" writes
// to standard output until it is ended.
std::string copyProgram(const testsupport::TempDir &dir, const std::string &name)
{
    const std::string target = dir.file(name);
    fs::copy_file("/usr/bin/yes", target);
    fs::permissions(target, fs::perms::owner_all);
    return target;
}

TEST(RyCommonUtilProgress, StartFindAndKillByExactName)
{
    testsupport::TempDir dir;
    const std::string name = "rycprog" + std::to_string(getpid());
    const std::string program = copyProgram(dir, name);
    ASSERT_FALSE(UtilProgress::judgeProgressExist(name));

    // The started program inherits standard output; keep its endless
    // output off the test's log.
    fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    const bool started = UtilProgress::openProgress(program);
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
    close(devNull);
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitFor([&] { return UtilProgress::judgeProgressExist(name); }));
    // Names are compared exactly: a prefix or another case finds nothing.
    EXPECT_FALSE(UtilProgress::judgeProgressExist(name.substr(0, name.size() - 1)));
    EXPECT_FALSE(UtilProgress::judgeProgressExist("RYCPROG" + std::to_string(getpid())));
    EXPECT_EQ(UtilProgress::killProgress(name.substr(0, name.size() - 1)), 1);

    EXPECT_EQ(UtilProgress::killProgress(name), 0);
    EXPECT_TRUE(waitFor([&] { return !UtilProgress::judgeProgressExist(name); }));
    EXPECT_EQ(UtilProgress::killProgress(name), 1);
}

TEST(RyCommonUtilProgress, StartsInTheProgramFolder)
{
    testsupport::TempDir dir;
    const std::string script = dir.write("bin/start.sh", "#!/bin/sh\npwd > started.txt\n");
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_TRUE(UtilProgress::openProgress(script));
    const std::string marker = dir.file("bin/started.txt");
    ASSERT_TRUE(waitFor([&] { return testsupport::readFile(marker).size() > 1; }));
    EXPECT_EQ(fs::canonical(testsupport::readFile(marker).substr(0, testsupport::readFile(marker).size() - 1)),
              fs::canonical(dir.file("bin")));
}

TEST(RyCommonUtilProgress, BadInput)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(UtilProgress::openProgress(dir.file("missing")));
    EXPECT_FALSE(UtilProgress::openProgress(""));
    const std::string text = dir.write("plain.txt", "not a program");
    EXPECT_FALSE(UtilProgress::openProgress(text));
    EXPECT_EQ(UtilProgress::killProgress("no-such-program-name-x"), 1);
    EXPECT_EQ(UtilProgress::killProgress(""), 1);
    EXPECT_FALSE(UtilProgress::judgeProgressExist(""));
}

} // namespace
