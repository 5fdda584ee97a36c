// The shared Qt test main's crash handler (CrashStack), seen from outside:
// a test program whose test crashes prints the stack of the thread that
// crashed, names the test, and still dies of its signal.
#include "ChildProcess.h"
#include "TempDir.h"
#include "WaitScale.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

using namespace testsupport;

TEST(CrashStack, ATestThatCrashesPrintsItsStackAndStillDiesOfItsSignal)
{
    const struct
    {
        const char *test;
        int signal;
        const char *name;
        const char *frame; // a function the stack names, if any
    } cases[] = {
        {"CrashProbe.DISABLED_Aborts", SIGABRT, "SIGABRT", "abort"},
        {"CrashProbe.DISABLED_Faults", SIGSEGV, "SIGSEGV", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.test);
#if defined(KWO_SANITIZE_address)
        // There the sanitizers report a fault with their own stack.
        if (c.signal != SIGABRT)
            continue;
#endif
        TempDir dir;
        const std::string errors = dir.file("stderr.txt");
        ChildProcess probe;
        ASSERT_TRUE(probe.start(KWO_CRASH_PROBE,
                                {"--gtest_also_run_disabled_tests", std::string("--gtest_filter=") + c.test}, errors));
        EXPECT_EQ(probe.waitExit(scaledMs(60000)), 128 + c.signal);
        const std::string text = readFile(errors);
        const size_t head = text.find(std::string("*** ") + c.name + " in " + c.test + ": the stack");
        ASSERT_NE(head, std::string::npos) << text;
        const size_t end = text.find("*** end of the stack ***", head);
        ASSERT_NE(end, std::string::npos) << text;
        std::istringstream stack(text.substr(head, end - head));
        int frames = 0;
        for (std::string line; std::getline(stack, line);)
            frames += line.find("[0x") != std::string::npos;
        EXPECT_GE(frames, 3) << text;
        if (c.frame)
            EXPECT_NE(text.find(c.frame, head), std::string::npos) << text;
    }
}
