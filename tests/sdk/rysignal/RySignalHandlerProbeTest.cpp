// The ThreadSanitizer build still sees a fault made inside our own code when
// the MQTT library's thread is the one that calls it: the suppressions of the
// library's hand-overs and of its own lock order must not cover every stack
// that passes through its frames, as every message handler's does.
#include "ChildProcess.h"
#include "MosquittoBroker.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

#if defined(KWO_SANITIZE_thread)
// True when a line of the report is a frame of `function` in `file`.
bool hasFrame(const std::string &report, const std::string &function, const std::string &file)
{
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(" #") != std::string::npos && line.find(" " + function + " ") != std::string::npos
            && line.find(file) != std::string::npos)
            return true;
    }
    return false;
}

struct ProbeRun
{
    int code = -1;
    std::string report;
};

// Runs the probe in `mode` against a real broker under the project's
// suppressions, whatever the run was given; the first report goes to the
// probe's standard error and ends it with the sanitizer's exit code.
ProbeRun runProbe(const std::string &mode)
{
    ProbeRun run;
    testsupport::MosquittoBroker broker;
    EXPECT_TRUE(broker.ok());
    if (!broker.ok())
        return run;
    testsupport::TempDir dir;
    const std::string errors = dir.path() + "/probe.stderr";
    const char *given = std::getenv("TSAN_OPTIONS");
    const std::string options = std::string(given ? given : "")
                                + ":halt_on_error=1:exitcode=66:log_path=stderr:second_deadlock_stack=1:suppressions="
                                + KWO_TSAN_SUPPRESSIONS;
    testsupport::ChildProcess probe;
    EXPECT_TRUE(probe.start("/usr/bin/env",
                            {"TSAN_OPTIONS=" + options, RYSIGNAL_HANDLER_PROBE, broker.address(), broker.user(),
                             broker.password(), dir.path(), mode},
                            errors));
    EXPECT_TRUE(probe.waitForLine("subscribed", 120000)) << testsupport::readFile(errors);
    run.code = probe.waitExit(120000);
    run.report = testsupport::readFile(errors);
    return run;
}
#endif

TEST(RySignalCallbackRace, TheThreadSanitizerReportsARaceInsideAMessageHandler)
{
#if !defined(KWO_SANITIZE_thread)
    GTEST_SKIP() << "a check of the ThreadSanitizer build";
#else
    const ProbeRun run = runProbe("race");
    EXPECT_NE(run.report.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << run.report;
    // One side is the handler's write (a frame of the probe's onMessage).
    EXPECT_TRUE(hasFrame(run.report, "onMessage", "HandlerProbe.cpp:")) << run.report;
    // The handler's side of the race was made on a thread of the library,
    // called through its frames: the stacks that a suppression naming the
    // library matched.
    EXPECT_NE(run.report.find("libpaho-mqtt"), std::string::npos) << run.report;
    EXPECT_EQ(run.code, 66) << run.report;
#endif
}

// Two mutexes of ours, one order taken inside a message handler on the
// library's thread and the other on the main thread: the cycle is reported,
// while the library's own order between its two locks (taken by every
// transceiver's start and every finished request, in the probe too, before
// the planted cycle) is not: the probe halts on its first report.
TEST(RySignalCallbackLockOrder, TheThreadSanitizerReportsAnInversionWithAnOrderTakenInsideAMessageHandler)
{
#if !defined(KWO_SANITIZE_thread)
    GTEST_SKIP() << "a check of the ThreadSanitizer build";
#else
    const ProbeRun run = runProbe("lock-order");
    EXPECT_NE(run.report.find("WARNING: ThreadSanitizer: lock-order-inversion"), std::string::npos) << run.report;
    // The report is the planted cycle, with both orders in it: the
    // handler's, called by the library, and the main thread's.
    EXPECT_TRUE(hasFrame(run.report, "takeFirstThenSecond", "HandlerProbe.cpp:")) << run.report;
    EXPECT_TRUE(hasFrame(run.report, "onMessage", "HandlerProbe.cpp:")) << run.report;
    EXPECT_TRUE(hasFrame(run.report, "takeSecondThenFirst", "HandlerProbe.cpp:")) << run.report;
    // The handler's order was taken on a thread of the library, called
    // through its frames: the stacks that a suppression naming the library
    // matched.
    EXPECT_NE(run.report.find("libpaho-mqtt"), std::string::npos) << run.report;
    EXPECT_EQ(run.code, 66) << run.report;
#endif
}

} // namespace
