// A 200 MB file from the local school server through the network centre's
// resumable download (resource operator, download pool and worker, the way
// the client uses them) against the curl command line on the same file, in
// MB/s (10^6 bytes per second); and the same after a cut: the server drops
// the connection half-way, then the download is resumed and only the
// resumed part is timed (curl resumes with "-C -"). Every copy is checked
// byte for byte against the served file, outside the timed part.
//
// The work differs at the end: ours renames its temporary file to the
// target once the content is on disk (handed to the disk while it arrived);
// curl writes its target in place and leaves it to the page cache.
#include "BenchEventWait.h"
#include "NetworkBenchMain.h"
#include "BenchFile.h"
#include "DownloadReplies.h"

#include "ChildProcess.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr std::uint64_t kFileSize = 200'000'000;
constexpr std::uint64_t kCutAt = 100'000'000;
constexpr int kTimeoutMs = 120000;
constexpr double kMega = 1e6;

// The served file, its server and the folder of the copies, made once.
struct Setup
{
    Setup()
    {
        std::error_code error;
        std::filesystem::create_directories(dir.file("files"), error);
        std::filesystem::create_directories(dir.file("out"), error);
        source = dir.file("files/big.bin");
        if (!BenchFile::make(source, kFileSize))
            return;
        server = std::make_unique<testsupport::SchoolSim>(testsupport::SchoolSim::Options({}, dir.file("files")));
        curl = QStandardPaths::findExecutable(QStringLiteral("curl")).toStdString();
        ok = server->ok();
    }

    std::string url(const std::string &query = {}) const
    {
        return server->url("/files/big.bin") + (query.empty() ? "" : "?" + query);
    }

    testsupport::TempDir dir;
    std::string source;
    std::string curl;
    std::unique_ptr<testsupport::SchoolSim> server;
    bool ok = false;
};

Setup &setup()
{
    static Setup instance;
    return instance;
}

std::string destination()
{
    return setup().dir.file("out/big.bin");
}

// Removes the copy and what a download left beside it.
void clearCopy()
{
    std::error_code error;
    for (const char *suffix : {"", ".tmp", ".tmp.header", ".tmp.meta"})
        std::filesystem::remove(destination() + suffix, error);
}

bool ready(benchmark::State &state, bool needsCurl)
{
    if (!setup().ok) {
        state.SkipWithError("the file or the school server could not be set up");
        return false;
    }
    if (needsCurl && setup().curl.empty()) {
        state.SkipWithError("curl is not installed");
        return false;
    }
    return true;
}

void setRate(benchmark::State &state, double bytes)
{
    state.counters["MB/s"] = benchmark::Counter(bytes / kMega, benchmark::Counter::kIsRate);
}

// One download through the resource operator, waited for with a bound.
class OperatorDownload
{
public:
    OperatorDownload()
        : m_operator(KWONetworkCenter::getInstance(nullptr)->getIKWOResOperator())
        , m_replies(m_operator->getObject(), [this](bool succeed) {
            m_succeeded = succeed;
            m_wait.done();
        })
    {
    }

    // True when the download ended in time (as a success or not).
    bool run(const std::string &id, const std::string &url)
    {
        m_wait.reset();
        m_succeeded = false;
        m_operator->startDownload(QJsonObject{{"id", QString::fromStdString(id)},
                                              {"url", QString::fromStdString(url)},
                                              {"dest", QString::fromStdString(destination())}});
        return m_wait.run(kTimeoutMs);
    }

    bool succeeded() const { return m_succeeded; }

private:
    IKWOResOperator *m_operator;
    BenchEventWait m_wait;
    DownloadReplies m_replies;
    bool m_succeeded = false;
};

// curl with the given arguments, ending with "-o <copy> <url>"; its exit code.
int runCurl(std::vector<std::string> args, const std::string &url)
{
    args.insert(args.end(), {"-o", destination(), url});
    testsupport::ChildProcess curl;
    if (!curl.start(setup().curl, args, setup().dir.file("curl-stderr.txt")))
        return -1;
    return curl.waitExit(kTimeoutMs);
}

// The whole file, fetched by `fetch` (true on success) into the copy. One
// untimed run comes first, so that both sides start equally warm.
void runFull(benchmark::State &state, const std::function<bool()> &fetch)
{
    clearCopy();
    if (!fetch()) {
        state.SkipWithError("the download failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        clearCopy();
        state.ResumeTiming();
        const bool ok = fetch();
        state.PauseTiming();
        const bool same = ok && BenchFile::same(setup().source, destination());
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError(ok ? "the copy differs from the served file" : "the download failed");
            break;
        }
    }
    setRate(state, static_cast<double>(state.iterations()) * kFileSize);
}

// A download cut by the server (`cut` returns the bytes kept for the
// resume, -1 when it did not leave a part), then resumed by `resume` (true
// on success); only the resume is timed and counted.
void runResume(benchmark::State &state, const std::function<std::int64_t()> &cut, const std::function<bool()> &resume)
{
    double resumed = 0;
    bool warm = false;
    for (auto _ : state) {
        state.PauseTiming();
        bool ok = true;
        std::int64_t kept = -1;
        for (int round = warm ? 1 : 0; round < 2 && ok; ++round) {
            clearCopy();
            kept = cut();
            ok = kept > 0 && kept < static_cast<std::int64_t>(kFileSize);
            if (ok && round == 0)
                ok = resume(); // the untimed first run
        }
        warm = true;
        if (!ok) {
            state.SkipWithError("the cut download did not leave a part to resume");
            break;
        }
        resumed += static_cast<double>(kFileSize - static_cast<std::uint64_t>(kept));
        state.ResumeTiming();
        ok = resume();
        state.PauseTiming();
        const bool same = ok && BenchFile::same(setup().source, destination());
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError(ok ? "the resumed copy differs from the served file" : "the resume failed");
            break;
        }
    }
    setRate(state, resumed);
}

// The cut comes from the server: it drops the connection after kCutAt body
// bytes. The part kept before the resume is what each side's own files say.
std::string cutUrl()
{
    return setup().url("closeAfter=" + std::to_string(kCutAt));
}

void BM_KwoDownload(benchmark::State &state)
{
    if (!ready(state, false))
        return;
    OperatorDownload download;
    runFull(state, [&] { return download.run("bench-full", setup().url()) && download.succeeded(); });
}
BENCHMARK(BM_KwoDownload)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlDownload(benchmark::State &state)
{
    if (!ready(state, true))
        return;
    runFull(state, [] { return runCurl({"-s", "-S", "-f"}, setup().url()) == 0; });
}
BENCHMARK(BM_CurlDownload)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Not a table row: curl's copy made as durable as ours (on disk before the
// download counts as done), which shows what that part costs.
void BM_CurlDownloadSynced(benchmark::State &state)
{
    if (!ready(state, true))
        return;
    runFull(state, [] { return runCurl({"-s", "-S", "-f"}, setup().url()) == 0 && BenchFile::sync(destination()); });
}
BENCHMARK(BM_CurlDownloadSynced)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KwoResume(benchmark::State &state)
{
    if (!ready(state, false))
        return;
    OperatorDownload download;
    runResume(
        state,
        [&]() -> std::int64_t {
            // The cut download ends as a failure and keeps its temporary
            // file, which holds the content only.
            if (!download.run("bench-cut", cutUrl()) || download.succeeded())
                return -1;
            return BenchFile::sizeOf(destination() + ".tmp");
        },
        [&] { return download.run("bench-resume", setup().url()) && download.succeeded(); });
}
BENCHMARK(BM_KwoResume)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlResume(benchmark::State &state)
{
    if (!ready(state, true))
        return;
    runResume(
        state,
        []() -> std::int64_t {
            // curl keeps the partial file and exits with an error.
            if (runCurl({"-s"}, cutUrl()) == 0)
                return -1;
            return BenchFile::sizeOf(destination());
        },
        [] {
            return runCurl({"-s", "-S", "-f", "-C", "-"}, setup().url()) == 0;
        });
}
BENCHMARK(BM_CurlResume)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv, [](IKWONetworkCenter *centre) {
        centre->getIKWOResOperator()->setDownloadConfig(QJsonObject{{"download_thread", 3}});
    });
}
