// The download pool's cost per task: 200 small files (4 KiB each, from the
// local school server's /files/) queued at once and waited for to their
// end, through the resource operator's pool of three workers (the tasks
// wait in its queue, each is started, counted, ended and handed back with
// its signals) against a plain queue shared by three threads, each with its
// own QNetworkAccessManager, that fetch and write the same files. Figures:
// tasks per second and the process's processor time per task. In one run:
//   ./bench-bin/bench_network_pool
#include "BenchEventWait.h"
#include "NetworkBenchMain.h"
#include "BenchFile.h"
#include "DownloadReplies.h"
#include "PlainDownloadQueue.h"

#include "ProcessCpu.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kTasks = 200;
constexpr std::uint64_t kFileSize = 4096;
constexpr int kWorkers = 3;
constexpr int kTimeoutMs = 120000;

// The served file and its server, made once.
struct Setup
{
    Setup()
    {
        std::error_code error;
        std::filesystem::create_directories(dir.file("files"), error);
        if (!BenchFile::make(dir.file("files/small.bin"), kFileSize))
            return;
        server = std::make_unique<testsupport::SchoolSim>(testsupport::SchoolSim::Options({}, dir.file("files")));
        ok = server->ok();
    }

    testsupport::TempDir dir;
    std::unique_ptr<testsupport::SchoolSim> server;
    bool ok = false;
};

Setup &setup()
{
    static Setup instance;
    return instance;
}

// The batch: the same served file into kTasks files of an empty folder.
std::vector<std::pair<QString, QString>> freshBatch()
{
    const std::string out = setup().dir.file("out");
    std::error_code error;
    std::filesystem::remove_all(out, error);
    std::filesystem::create_directories(out, error);
    const QString url = QString::fromStdString(setup().server->url("/files/small.bin"));
    std::vector<std::pair<QString, QString>> batch;
    for (int i = 0; i < kTasks; ++i)
        batch.emplace_back(url, QString::fromStdString(out + "/copy-" + std::to_string(i) + ".bin"));
    return batch;
}

// Runs `fetch` (the number of files it wrote) once untimed, then timed;
// counts tasks and processor time per task.
template <typename Fetch>
void runBatches(benchmark::State &state, Fetch fetch)
{
    if (!setup().ok) {
        state.SkipWithError("the file or the school server could not be set up");
        return;
    }
    if (fetch(freshBatch()) != kTasks) {
        state.SkipWithError("a download of the first batch failed");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto batch = freshBatch();
        const double before = benchsupport::processCpuMicros();
        state.ResumeTiming();
        const int written = fetch(batch);
        state.PauseTiming();
        cpu += benchsupport::processCpuMicros() - before;
        state.ResumeTiming();
        if (written != kTasks) {
            state.SkipWithError("a download failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTasks);
    state.counters["cpu_us_per_task"] = cpu / double(state.iterations() * kTasks);
}

void BM_KwoDownloadPool(benchmark::State &state)
{
    IKWOResOperator *resources = KWONetworkCenter::getInstance(nullptr)->getIKWOResOperator();
    BenchEventWait wait;
    int ended = 0;
    int succeeded = 0;
    DownloadReplies replies(resources->getObject(), [&](bool ok) {
        succeeded += ok ? 1 : 0;
        if (++ended == kTasks)
            wait.done();
    });
    int id = 0;
    runBatches(state, [&](const std::vector<std::pair<QString, QString>> &batch) {
        ended = succeeded = 0;
        wait.reset();
        for (const auto &job : batch)
            resources->startDownload(
                QJsonObject{{"id", QString::number(++id)}, {"url", job.first}, {"dest", job.second}});
        wait.run(kTimeoutMs);
        return succeeded;
    });
}
BENCHMARK(BM_KwoDownloadPool)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainDownloadQueue(benchmark::State &state)
{
    PlainDownloadQueue queue(kWorkers);
    runBatches(state, [&](const std::vector<std::pair<QString, QString>> &batch) {
        return queue.fetchAll(batch, kTimeoutMs);
    });
}
BENCHMARK(BM_PlainDownloadQueue)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv, [](IKWONetworkCenter *centre) {
        centre->getIKWOResOperator()->setDownloadConfig(QJsonObject{{"download_thread", kWorkers}});
    });
}
