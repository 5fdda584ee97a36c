// The client's memory through the demo lesson: ./run.sh (without building)
// starts the school server, the broker, the demo teacher and KWOStudent under
// an X server in memory; the program logs in through the client's
// automation hook, stays at the course list for a while (the reference: the
// same client idle), then enters the live lesson, whose script the demo
// teacher plays again and again for 10 minutes (the vote answered and one
// chat line sent in each play). The client's resident size (VmRSS) and its
// peak (VmHWM) are read from /proc every second. In one run:
//   ./bench-bin/bench_lesson_memory [--idle_seconds=120] [--lesson_seconds=600]
// The client answers to fixed names (its single-instance lock): run it
// under the end-to-end lock, never beside the end-to-end tests.

#include "LoopedLesson.h"
#include "ProcessMemory.h"

#include "AutomationClient.h"
#include "DemoRun.h"
#include "LessonObjectNames.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <QJsonObject>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int g_idleSeconds = 120;
int g_lessonSeconds = 600;

// One phase's figures: the peak at its end, the resident size (and its
// part of no file) one minute into it, after the first play of the lesson
// script, at its end, and at the last moment that is the first minute's
// moment of a later play (the same point of the script, so that the same
// windows are open; at the course list, the end).
struct Phase
{
    double peakMb = 0;
    ProcessMemory afterFirstMinute;
    double firstMinuteSeconds = 0;
    ProcessMemory afterFirstPlay;
    ProcessMemory sameMoment;
    double sameMomentSeconds = 0;
    ProcessMemory end;
    double seconds = 0;

    double growthMb() const { return sameMoment.residentMb - afterFirstMinute.residentMb; }
    double growthPerMinute() const
    {
        const double span = sameMomentSeconds - firstMinuteSeconds;
        return span > 0 ? growthMb() / (span / 60) : 0;
    }
};

struct Figures
{
    std::string error;
    Phase idle;
    Phase lesson;
    int plays = 0;
    int votesAnswered = 0;
    int chatLines = 0;
};

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return true;
}

// The run of the client through both phases.
class LessonMemoryRun
{
public:
    Figures measure()
    {
        Figures figures;
        if (!setUp(&figures.error) || !logIn(&figures.error))
            return figures;
        const pid_t client = m_run->runFolder().pid("client");
        // At the course list: the reference.
        if (!watch(client, g_idleSeconds, &figures.idle, nullptr, &figures.error))
            return figures;
        m_hook.click(names::liveLessonButton);
        if (!waitUntil([&] { return m_hook.visible(names::classroom); }, 60000)) {
            figures.error = "the classroom did not open";
            return figures;
        }
        if (!waitUntil([&] { return m_run->teacherOutput().find("demo-teacher lesson start") != std::string::npos; },
                       30000)) {
            figures.error = "the demo teacher did not notice the entry";
            return figures;
        }
        figures.plays = m_lesson.repetitions();
        watch(client, g_lessonSeconds, &figures.lesson, &figures, &figures.error);
        return figures;
    }

    ~LessonMemoryRun()
    {
        m_hook.close();
        if (m_run)
            m_run->stop();
    }

private:
    bool setUp(std::string *why)
    {
        m_xvfb = std::make_unique<testsupport::XvfbServer>(std::vector<std::string>{"-screen", "0", "1920x1080x24"});
        if (!m_xvfb->ok()) {
            *why = "Xvfb did not start";
            return false;
        }
        m_display = std::make_unique<testsupport::ScopedDisplay>(m_xvfb->display());
        const std::string script = m_temp.file("looped-lesson.json");
        if (!m_lesson.write(std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/demo-lesson.json", script,
                            g_lessonSeconds * 1000, why))
            return false;
        setenv("KWO_RUN_LESSON", script.c_str(), 1);
        m_run = std::make_unique<DemoRun>(
            DemoRun::Options{KWO_SOURCE_DIR, KWO_BUILD_DIR, m_temp.file("run"), "rtc_tencent"});
        if (!m_run->start(90000)) {
            *why = m_run->error();
            return false;
        }
        if (!m_hook.connectTo(m_run->automationSocket(), 60000)) {
            *why = "the client's automation hook did not answer";
            return false;
        }
        return true;
    }

    bool logIn(std::string *why)
    {
        if (!waitUntil([&] { return m_hook.visible(names::loginPhone); }, 60000)) {
            *why = "no login window";
            return false;
        }
        if (m_hook.property(names::loginPassword, "echoMode").value("value").toInt() != 2)
            m_hook.click(names::loginSwitchToPassword);
        m_hook.type(names::loginPhone, QStringLiteral("13800000000"));
        m_hook.type(names::loginPassword, QStringLiteral("Demo1234"));
        m_hook.click(names::loginButton);
        if (!waitUntil([&] { return m_hook.visible(names::studentRow); }, 30000)) {
            *why = "no student to pick";
            return false;
        }
        m_hook.click(names::studentRow, 0);
        if (!waitUntil([&] { return m_hook.visible(names::liveLessonButton); }, 30000)) {
            *why = "no running lesson on the course list";
            return false;
        }
        return true;
    }

    // Reads the client's memory every second for `seconds`; in the lesson
    // (lesson set) it also answers each vote and sends one chat line in
    // each play of the script.
    bool watch(pid_t client, int seconds, Phase *phase, Figures *lesson, std::string *why)
    {
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        int answeredPlay = -1;
        int chattedPlay = -1;
        bool firstMinuteRead = false;
        bool firstPlayRead = false;
        int samePlays = 0;
        // A few seconds after the script's last step, when its windows have
        // closed.
        const double firstPlayEnds = m_lesson.periodMs() / 1000.0 + 5;
        for (auto next = start; next < end; next += std::chrono::seconds(1)) {
            std::this_thread::sleep_until(next);
            const double at = std::chrono::duration<double>(Clock::now() - start).count();
            const ProcessMemory memory = ProcessMemory::of(client);
            if (!memory.valid()) {
                *why = "the client ended";
                return false;
            }
            if (!firstMinuteRead && at >= 60) {
                phase->afterFirstMinute = memory;
                phase->firstMinuteSeconds = at;
                phase->sameMoment = memory;
                phase->sameMomentSeconds = at;
                firstMinuteRead = true;
            } else if (firstMinuteRead) {
                // In the lesson, the first reading at or past a whole number
                // of plays after the first minute's.
                const double nextSame = phase->firstMinuteSeconds + (samePlays + 1) * m_lesson.periodMs() / 1000.0;
                if (!lesson || at >= nextSame) {
                    samePlays += lesson ? 1 : 0;
                    phase->sameMoment = memory;
                    phase->sameMomentSeconds = at;
                }
            }
            if (lesson && !firstPlayRead && at >= firstPlayEnds) {
                phase->afterFirstPlay = memory;
                firstPlayRead = true;
            }
            phase->end = memory;
            phase->peakMb = memory.peakMb;
            phase->seconds = at;
            // Every ten seconds on standard error, to see how it grows.
            if (int(at) % 10 == 0)
                std::fprintf(stderr, "%s %5.0f s  resident %.1f MB (anonymous %.1f, files %.1f)  peak %.1f MB\n",
                             lesson ? "lesson" : "idle", at, memory.residentMb, memory.anonymousMb, memory.fileMb,
                             memory.peakMb);
            if (!lesson)
                continue;
            const int play = int(at * 1000) / std::max(1, m_lesson.periodMs());
            if (chattedPlay != play && at * 1000 - play * m_lesson.periodMs() > 5000) {
                chattedPlay = play;
                if (m_hook.type(names::chatInput, QStringLiteral("老师好，我在听")).value("ok").toBool()
                    && m_hook.click(names::chatSend).value("ok").toBool())
                    ++lesson->chatLines;
            }
            if (answeredPlay != play && m_hook.visible(names::voteCard) && m_hook.visible(names::voteOption)) {
                answeredPlay = play;
                if (m_hook.click(names::voteOption, 0).value("ok").toBool()
                    && m_hook.click(names::voteSubmit).value("ok").toBool())
                    ++lesson->votesAnswered;
            }
        }
        const ProcessMemory memory = ProcessMemory::of(client);
        if (memory.valid())
            phase->peakMb = memory.peakMb;
        return true;
    }

    testsupport::TempDir m_temp;
    std::unique_ptr<testsupport::XvfbServer> m_xvfb;
    std::unique_ptr<testsupport::ScopedDisplay> m_display;
    LoopedLesson m_lesson;
    std::unique_ptr<DemoRun> m_run;
    testsupport::AutomationClient m_hook;
};

// Measured once, by the first benchmark that asks.
const Figures &figures()
{
    static const Figures measured = [] {
        LessonMemoryRun run;
        return run.measure();
    }();
    return measured;
}

void report(benchmark::State &state, const Phase &phase)
{
    state.counters["peak_mb"] = phase.peakMb;
    state.counters["resident_mb"] = phase.end.residentMb;
    state.counters["first_minute_mb"] = phase.afterFirstMinute.residentMb;
    state.counters["growth_mb"] = phase.growthMb();
    state.counters["growth_anonymous_mb"] = phase.sameMoment.anonymousMb - phase.afterFirstMinute.anonymousMb;
    state.counters["growth_minutes"] = (phase.sameMomentSeconds - phase.firstMinuteSeconds) / 60;
    state.counters["growth_to_end_mb"] = phase.end.residentMb - phase.afterFirstMinute.residentMb;
    if (phase.afterFirstPlay.valid())
        state.counters["growth_after_first_play_mb"] = phase.end.residentMb - phase.afterFirstPlay.residentMb;
    state.counters["growth_mb_per_min"] = phase.growthPerMinute();
    state.counters["minutes"] = phase.seconds / 60;
}

void BM_ClientIdleAtCourseList(benchmark::State &state)
{
    const Figures &f = figures();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.idle.peakMb);
    if (f.idle.seconds <= 0) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    report(state, f.idle);
}
BENCHMARK(BM_ClientIdleAtCourseList)->Iterations(1);

void BM_ClientThroughLoopedLesson(benchmark::State &state)
{
    const Figures &f = figures();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.lesson.peakMb);
    if (!f.error.empty() || f.lesson.seconds <= 0) {
        state.SkipWithError(f.error.empty() ? "no lesson" : f.error.c_str());
        return;
    }
    report(state, f.lesson);
    state.counters["plays"] = f.plays;
    state.counters["votes_answered"] = f.votesAnswered;
    state.counters["chat_lines"] = f.chatLines;
}
BENCHMARK(BM_ClientThroughLoopedLesson)->Iterations(1);

// Takes --idle_seconds=N and --lesson_seconds=N out of the arguments.
void readOwnArguments(int *argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--idle_seconds=", 15) == 0)
            g_idleSeconds = std::max(61, std::atoi(argv[i] + 15));
        else if (std::strncmp(argv[i], "--lesson_seconds=", 17) == 0)
            g_lessonSeconds = std::max(61, std::atoi(argv[i] + 17));
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
}

} // namespace

int main(int argc, char **argv)
{
    readOwnArguments(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
