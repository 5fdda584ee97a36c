// The first room of a client run: from the click on a past lesson's replay
// (or on the running lesson) to the room window on screen, with the GUI
// thread's longest block and its own processor time, in the demo that
// ./run.sh starts (school server, broker, demo teacher) under an X server in
// memory, with software OpenGL. Each iteration is a new client run, so that
// every opening is the run's first. The user waits kThinkMs between the
// course list and the click. The reference is the same run with the web
// pages off (KWO_WEB_PAGES=off: no browser engine at all).
//   ./bench-bin/bench_room_entry
// Counters (medians over the iterations): click_to_shown_ms, shown_cpu_ms,
// room_block_ms, room_cpu_ms, home_block_ms, home_cpu_ms (see
// RoomEntryDriverMain.cpp) and load, the machine's one-minute load average
// at the start.

#include "ChildProcess.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kThinkMs = 3000;
constexpr int kRunWaitMs = 180000;

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// "figures a=1 b=2.5" -> {a: 1, b: 2.5}
std::map<std::string, double> parseFigures(const std::string &line)
{
    std::map<std::string, double> figures;
    std::istringstream in(line);
    std::string word;
    in >> word;
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos)
            figures[word.substr(0, eq)] = std::strtod(word.c_str() + eq + 1, nullptr);
    }
    return figures;
}

// Sets environment variables for the runs of one iteration and gives the
// old values back afterwards (the next iteration's temporary folder is made
// below the bench's own one).
class EnvironmentScope
{
public:
    ~EnvironmentScope()
    {
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void set(const char *name, const std::string &value)
    {
        keep(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char *name)
    {
        keep(name);
        unsetenv(name);
    }

private:
    void keep(const char *name)
    {
        const char *old = getenv(name);
        m_old.emplace_back(name, std::make_pair(old != nullptr, std::string(old ? old : "")));
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_old;
};

// One client run through run.sh with the driver in place of KWOStudent;
// its figures, empty (with why) when it gave none.
std::map<std::string, double> runOnce(const std::string &mode, bool webPages, std::string *why)
{
    testsupport::TempDir temp;
    const std::string out = temp.path();
    for (const char *sub : {"/home", "/tmp"})
        mkdir((out + sub).c_str(), 0700);
    testsupport::XvfbServer xvfb({"-screen", "0", "1920x1080x24"});
    if (!xvfb.ok()) {
        *why = "Xvfb did not start";
        return {};
    }
    testsupport::ScopedDisplay display(xvfb.display());
    EnvironmentScope env;
    env.set("HOME", (out + "/home"));
    env.set("TMPDIR", (out + "/tmp"));
    env.set("XDG_CONFIG_HOME", (out + "/home/.config"));
    env.set("XDG_CACHE_HOME", (out + "/home/.cache"));
    env.set("KWO_BUILD_DIR", KWO_BUILD_ROOT);
    env.set("KWO_DEMO_DIR", (out + "/demo"));
    env.set("KWO_RUN_SKIP_BUILD", "1");
    env.set("KWO_RUN_CLIENT", KWO_DRIVER_PROGRAM);
    env.set("LIBGL_ALWAYS_SOFTWARE", "1");
    if (webPages)
        env.unset("KWO_WEB_PAGES");
    else
        env.set("KWO_WEB_PAGES", "off");
    env.unset("QT_QPA_PLATFORM");
    env.unset("XDG_RUNTIME_DIR");
    if (geteuid() == 0 && !getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        env.set("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");

    testsupport::ChildProcess run;
    if (!run.start(std::string(KWO_SOURCE_DIR) + "/run.sh", {mode, std::to_string(kThinkMs)}, out + "/run.err")) {
        *why = "run.sh did not start";
        return {};
    }
    std::map<std::string, double> figures;
    for (;;) {
        const std::string line = run.readLine(kRunWaitMs);
        if (line.empty() && !run.running())
            break;
        if (line.rfind("figures ", 0) == 0) {
            figures = parseFigures(line);
            break;
        }
    }
    if (run.waitExit(60000) == -1 && run.terminate(20000) == -1)
        run.stop();
    if (figures.empty())
        *why = "the driver printed no figures (" + out + "/run.err)";
    return figures;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void roomEntry(benchmark::State &state, const std::string &mode, bool webPages)
{
    std::map<std::string, std::vector<double>> all;
    std::vector<double> loads;
    for (auto _ : state) {
        loads.push_back(loadAverage());
        std::string why;
        const auto figures = runOnce(mode, webPages, &why);
        if (figures.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        for (const auto &figure : figures)
            all[figure.first].push_back(figure.second);
        state.SetIterationTime(figures.at("click_to_shown_ms") / 1e3);
        std::fprintf(stderr, "%s%s: load %.1f", mode.c_str(), webPages ? "" : " (web pages off)", loads.back());
        for (const auto &figure : figures)
            std::fprintf(stderr, " %s=%.0f", figure.first.c_str(), figure.second);
        std::fprintf(stderr, "\n");
    }
    for (const auto &values : all)
        state.counters[values.first] = median(values.second);
    state.counters["load"] = median(loads);
}

void BM_FirstReplay(benchmark::State &state)
{
    roomEntry(state, "replay", true);
}
void BM_FirstReplayWithoutWebPages(benchmark::State &state)
{
    roomEntry(state, "replay", false);
}
void BM_FirstLesson(benchmark::State &state)
{
    roomEntry(state, "lesson", true);
}
void BM_FirstLessonWithoutWebPages(benchmark::State &state)
{
    roomEntry(state, "lesson", false);
}

BENCHMARK(BM_FirstReplay)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReplayWithoutWebPages)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLesson)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLessonWithoutWebPages)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
