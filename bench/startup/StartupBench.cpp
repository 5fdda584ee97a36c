// Cold start under an X server in memory: the time from starting KWOStudent
// (from its own program folder, against the local school server) to its
// login window's first expose, which the client's automation hook reports;
// against a bare Qt widgets program that shows one window and prints the
// moment of its first expose. Both moments are read on the machine's
// monotonic clock, as is the moment before each start, so neither the hook's
// socket nor the pipe adds to the figure. Each program is started once
// before it is measured (the files a first start writes then exist, and the
// libraries are in the page cache for both). In one run:
//   ./bench-bin/bench_startup
// (--benchmark_repetitions changes the number of starts; the median is the
// figure).

#include "StartupProgramFolder.h"

#include "AutomationClient.h"
#include "ChildProcess.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kStartWaitMs = 60000;
constexpr int kEndWaitMs = 15000;

double monotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// Everything the starts share: the folder, the school server, the X server
// and the program folder; ended (servers stopped, folder removed) with it.
struct StartupWorld
{
    testsupport::TempDir temp;
    std::unique_ptr<testsupport::SchoolSim> school;
    std::unique_ptr<testsupport::XvfbServer> xvfb;
    std::unique_ptr<testsupport::ScopedDisplay> display;
    std::string error;

    std::string root() const { return temp.path(); }
    std::string client() const { return root() + "/program/KWOStudent"; }
    std::string socket() const { return root() + "/hook/automation.sock"; }

    bool setUp()
    {
        testsupport::SchoolSim::Options options(
            std::vector<std::string>{std::string(KWO_SOURCE_DIR) + "/tools/school-sim/demo/routes"});
        options.probePort = true;
        school = std::make_unique<testsupport::SchoolSim>(options);
        if (!school->ok()) {
            error = "the school server did not start";
            return false;
        }
        xvfb = std::make_unique<testsupport::XvfbServer>(std::vector<std::string>{"-screen", "0", "1920x1080x24"});
        if (!xvfb->ok()) {
            error = "Xvfb did not start";
            return false;
        }
        for (const char *sub : {"home", "home/.config", "home/.cache", "home/.local", "home/.local/share",
                                "home/Desktop", "tmp", "hook"}) {
            if (mkdir((root() + "/" + sub).c_str(), 0700) != 0) {
                error = std::string("cannot make ") + sub;
                return false;
            }
        }
        std::string baseUrl = school->baseUrl();
        if (!baseUrl.empty() && baseUrl.back() == '/')
            baseUrl.pop_back();
        if (!StartupProgramFolder::make(root(), KWO_BUILD_BIN, baseUrl, school->probePort(), school->websocketPort(),
                                        &error))
            return false;
        // The environment both programs start with: the X server, their own
        // folders below ours, software OpenGL as the end-to-end tests use.
        display = std::make_unique<testsupport::ScopedDisplay>(xvfb->display());
        setenv("HOME", (root() + "/home").c_str(), 1);
        setenv("TMPDIR", (root() + "/tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root() + "/home/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root() + "/home/.cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (root() + "/home/.local/share").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (root() + "/home/Desktop").c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("KWO_AUTOMATION", socket().c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("XDG_RUNTIME_DIR");
        // The browser component's sandbox refuses to run as root.
        if (geteuid() == 0 && !getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
            setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 1);
        return true;
    }
};

StartupWorld *g_world = nullptr;

// One start of the client: microseconds from the start to its login
// window's first expose; negative (with why) when it did not come.
double startClient(std::string *why, bool *early)
{
    testsupport::ChildProcess child;
    const double started = monotonicUs();
    if (!child.start(g_world->client(), {}, g_world->root() + "/client.err")) {
        *why = "KWOStudent did not start";
        return -1;
    }
    testsupport::AutomationClient hook;
    if (!hook.connectTo(g_world->socket(), kStartWaitMs)) {
        *why = "the client's automation hook did not answer";
        return -1;
    }
    double exposed = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const QJsonObject reply = hook.request({{"op", "firstExpose"}, {"name", "MainWindowClass"}}, 5000);
        if (!reply.value(QStringLiteral("ok")).toBool()) {
            *why = "firstExpose: " + reply.value(QStringLiteral("error")).toString().toStdString();
            return -1;
        }
        if (reply.value(QStringLiteral("exposed")).toBool()) {
            exposed = reply.value(QStringLiteral("monotonicUs")).toDouble();
            *early = reply.value(QStringLiteral("early")).toBool();
            break;
        }
        // Whatever the client prints must not fill its pipe.
        child.readLine(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Closing the login window, the only one shown, ends the client.
    hook.request({{"op", "click"}, {"name", "btn_close"}}, 5000);
    hook.close();
    if (child.waitExit(kEndWaitMs) == -1 && child.terminate(kEndWaitMs) == -1)
        child.stop();
    if (exposed < 0) {
        *why = "the login window was not shown in time";
        return -1;
    }
    return exposed - started;
}

// One start of the bare program: microseconds to its window's first expose.
double startBare(std::string *why)
{
    testsupport::ChildProcess child;
    const double started = monotonicUs();
    if (!child.start(KWO_BARE_WINDOW_PROGRAM, {}, g_world->root() + "/bare.err")) {
        *why = "the bare program did not start";
        return -1;
    }
    const std::string line = child.readLine(kStartWaitMs);
    double exposed = -1;
    if (line.rfind("exposed ", 0) == 0)
        exposed = std::strtod(line.c_str() + 8, nullptr);
    if (child.terminate(kEndWaitMs) == -1)
        child.stop();
    if (exposed <= 0) {
        *why = "the bare program's window was not shown in time";
        return -1;
    }
    return exposed - started;
}

void BM_StudentToLoginWindow(benchmark::State &state)
{
    static bool warm = false;
    std::string why;
    bool early = false;
    if (!g_world) {
        state.SkipWithError("no start-up world");
        return;
    }
    if (!warm) {
        warm = true;
        startClient(&why, &early);
    }
    int earlyRuns = 0;
    for (auto _ : state) {
        const double us = startClient(&why, &early);
        if (us < 0) {
            state.SkipWithError(why.c_str());
            break;
        }
        earlyRuns += early ? 1 : 0;
        state.SetIterationTime(us / 1e6);
    }
    // Starts whose window was shown before the hook began watching (their
    // time is an upper bound).
    state.counters["early"] = earlyRuns;
}
BENCHMARK(BM_StudentToLoginWindow)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareWidgetToWindow(benchmark::State &state)
{
    static bool warm = false;
    std::string why;
    if (!g_world) {
        state.SkipWithError("no start-up world");
        return;
    }
    if (!warm) {
        warm = true;
        startBare(&why);
    }
    for (auto _ : state) {
        const double us = startBare(&why);
        if (us < 0) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(us / 1e6);
    }
}
BENCHMARK(BM_BareWidgetToWindow)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        StartupWorld world;
        if (world.setUp())
            g_world = &world;
        else
            std::fprintf(stderr, "bench_startup: %s\n", world.error.c_str());
        benchmark::RunSpecifiedBenchmarks();
        g_world = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
