// The ThreadSanitizer build still sees a race made inside our own code when
// the MQTT library's thread is the one that calls it: the suppressions of the
// library's hand-overs must not cover every stack that passes through its
// frames, as every message handler's does.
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
#endif

TEST(RySignalCallbackRace, TheThreadSanitizerReportsARaceInsideAMessageHandler)
{
#if !defined(KWO_SANITIZE_thread)
    GTEST_SKIP() << "a check of the ThreadSanitizer build";
#else
    testsupport::MosquittoBroker broker;
    ASSERT_TRUE(broker.ok());
    testsupport::TempDir dir;
    const std::string errors = dir.path() + "/probe.stderr";
    // The project's suppressions, whatever the run was given; the report
    // goes to the probe's standard error and ends it with the sanitizer's
    // exit code.
    const char *given = std::getenv("TSAN_OPTIONS");
    const std::string options = std::string(given ? given : "")
                                + ":halt_on_error=1:exitcode=66:log_path=stderr:suppressions=" + KWO_TSAN_SUPPRESSIONS;
    testsupport::ChildProcess probe;
    ASSERT_TRUE(probe.start("/usr/bin/env",
                            {"TSAN_OPTIONS=" + options, RYSIGNAL_CALLBACK_RACE_PROBE, broker.address(), broker.user(),
                             broker.password(), dir.path()},
                            errors));
    EXPECT_TRUE(probe.waitForLine("subscribed", 120000)) << testsupport::readFile(errors);
    const int code = probe.waitExit(120000);
    const std::string report = testsupport::readFile(errors);
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << report;
    // One side is the handler's write (a frame of the probe's onMessage).
    EXPECT_TRUE(hasFrame(report, "onMessage", "CallbackRaceProbe.cpp:")) << report;
    // The handler's side of the race was made on a thread of the library,
    // called through its frames: the stacks that a suppression naming the
    // library matched.
    EXPECT_NE(report.find("libpaho-mqtt"), std::string::npos) << report;
    EXPECT_EQ(code, 66) << report;
#endif
}

} // namespace
