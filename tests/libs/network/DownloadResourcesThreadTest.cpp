#include "network/DownloadResourcesThread.h"

#include "DownloadTestFixture.h"
#include "LogCapture.h"

#include <QDateTime>
#include <QFileInfo>
#include <vector>

using namespace downloadtest;
using testsupport::readFile;
using testsupport::waitUntil;

namespace {

// Records a worker's signals on the test's thread (they arrive queued).
class WorkerProbe : public QObject
{
public:
    enum Kind { Finished, Paused };
    struct Outcome
    {
        Kind kind;
        bool ok;
        QJsonObject task;
    };

    explicit WorkerProbe(DownloadResourcesThread *worker)
    {
        connect(worker, &DownloadResourcesThread::signalDownloadFinished, this, [this](bool ok, QJsonObject task) {
            outcomes.push_back({Finished, ok, task});
        });
        connect(worker, &DownloadResourcesThread::signalDownloadPasued, this, [this](QJsonObject task) {
            outcomes.push_back({Paused, false, task});
        });
        connect(worker, &DownloadResourcesThread::signalDownloadProgress, this,
                [this](QJsonObject, int bytes, int total) {
                    progress.push_back({bytes, total});
                });
    }

    std::vector<Outcome> outcomes;
    std::vector<std::pair<int, int>> progress;
};

class DownloadWorkerTest : public DownloadFixture
{
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        m_worker = std::make_unique<DownloadResourcesThread>();
        m_worker->setObjectName("Thread0");
        m_probe = std::make_unique<WorkerProbe>(m_worker.get());
        m_worker->start();
    }

    void TearDown() override
    {
        m_worker.reset();
        m_probe.reset();
    }

    // Gives the worker one task and waits for its end.
    WorkerProbe::Outcome run(const QJsonObject &task)
    {
        const size_t before = m_probe->outcomes.size();
        EXPECT_TRUE(waitUntil([&] { return !m_worker->isBusy(); }, 20000));
        EXPECT_TRUE(m_worker->assignTask(task));
        if (!waitUntil([&] { return m_probe->outcomes.size() > before; }, 30000))
            return {WorkerProbe::Finished, false, {}};
        return m_probe->outcomes.back();
    }

    static bool exists(const std::string &path) { return QFileInfo::exists(QString::fromStdString(path)); }

    std::unique_ptr<DownloadResourcesThread> m_worker;
    std::unique_ptr<WorkerProbe> m_probe;
};

TEST_F(DownloadWorkerTest, FreshDownloadAsksFromZeroAndCountsTheHeaderInTheTotal)
{
    const QJsonObject t = task("1", url("small.bin"), "small.bin");
    const auto outcome = run(t);
    EXPECT_EQ(outcome.kind, WorkerProbe::Finished);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.task, t);
    EXPECT_EQ(readFile(dest("small.bin")), makeContent(1000));
    EXPECT_FALSE(exists(dest("small.bin.tmp")));
    EXPECT_FALSE(exists(dest("small.bin.tmp.header")));
    EXPECT_FALSE(exists(dest("small.bin.tmp.meta")));
    EXPECT_EQ(ranges("small.bin"), QStringList{"bytes=0-"});
    ASSERT_FALSE(m_probe->progress.empty());
    EXPECT_EQ(m_probe->progress.back(), std::make_pair(1000, 1008));
    EXPECT_FALSE(m_worker->isBusy());
    EXPECT_TRUE(m_worker->currentTask().isEmpty());
}

TEST_F(DownloadWorkerTest, StoppedDownloadResumesWhereItStopped)
{
    // Two dots in the name: the temporary file keeps the whole name.
    const std::string name = "big.part1.bin";
    const std::string tmp = dest(name) + ".tmp";
    const QJsonObject t = task("7", url("big.bin", "chunk=4000&chunkDelayMs=20"), name);
    ASSERT_TRUE(m_worker->assignTask(t));
    ASSERT_TRUE(waitUntil([&] { return !m_probe->progress.empty() && m_probe->progress.back().first >= 40000; }));
    m_worker->stopDownloadFile(t.value("url").toString());
    ASSERT_TRUE(waitUntil([&] { return !m_probe->outcomes.empty(); }));
    EXPECT_EQ(m_probe->outcomes.back().kind, WorkerProbe::Paused);
    EXPECT_EQ(m_probe->outcomes.back().task, t);

    ASSERT_TRUE(exists(tmp));
    EXPECT_FALSE(exists(m_tmp.file("out/big.tmp")));
    const std::string kept = readFile(tmp);
    const qint64 stoppedAt = static_cast<qint64>(kept.size());
    ASSERT_GT(stoppedAt, 0);
    ASSERT_LT(stoppedAt, 200000);
    EXPECT_EQ(headerOf(tmp), std::make_pair(qint32(stoppedAt + 8), qint32(200008)));
    EXPECT_EQ(kept, makeContent(200000).substr(0, stoppedAt));

    m_probe->progress.clear();
    const auto outcome = run(t);
    EXPECT_EQ(outcome.kind, WorkerProbe::Finished);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(readFile(dest(name)), makeContent(200000));
    EXPECT_FALSE(exists(tmp));
    EXPECT_FALSE(exists(tmp + ".header"));
    const QStringList sent = ranges("big.bin");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(1), QString("bytes=%1-").arg(stoppedAt));
    ASSERT_FALSE(m_probe->progress.empty());
    EXPECT_GE(m_probe->progress.front().first, stoppedAt);
    EXPECT_EQ(m_probe->progress.back(), std::make_pair(200000, 200008));
}

// Temporary files that cannot simply be continued: the result must still
// be the served file, byte for byte.
TEST_F(DownloadWorkerTest, LeftoverTemporaryFileEndsWithTheServedFile)
{
    struct Case
    {
        const char *label;
        qint32 first;
        qint32 second;
        bool correctPrefix; // the 600 bytes kept are the file's own
        const char *query;
        QStringList expectedRanges;
    };
    const std::vector<Case> cases = {
        // A stopped download resumes with a Range from its offset.
        {"resume", 608, 1008, true, "", {"bytes=600-"}},
        // Left by a crash: the header still reads 0, the content counts.
        {"crash", 0, 0, true, "", {"bytes=600-"}},
        // A server that ignores Range sends the whole file: it replaces
        // what the temporary file held.
        {"ignoreRange", 608, 1008, false, "ignoreRange=1", {"bytes=600-"}},
        // A part that does not start at the offset asked for: start over
        // with a plain request.
        {"wrongStart", 608, 1008, false, "rangeStart=100", {"bytes=600-", ""}},
        // A part without Content-Range says nowhere where it starts: the
        // kept bytes go and the whole file is asked for.
        {"noContentRange", 0, 0, true, "wholeAs206=1", {"bytes=600-", ""}},
    };
    const std::string content = makeContent(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::string(c.label) + ".bin";
        m_tmp.write("files/" + name, content);
        writeTemporary(dest(name) + ".tmp", c.first, c.second,
                       c.correctPrefix ? content.substr(0, 600) : std::string(600, 'x'));
        m_probe->progress.clear();
        const auto outcome = run(task("1", url(name, c.query), name));
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(readFile(dest(name)), content);
        EXPECT_FALSE(exists(dest(name) + ".tmp"));
        EXPECT_EQ(ranges(name), c.expectedRanges);
        ASSERT_FALSE(m_probe->progress.empty());
        EXPECT_EQ(m_probe->progress.back(), std::make_pair(1000, 1008));
    }
}

// The server's file changes between a dropped download and its resume: the
// target is the new file, never the old file's first bytes followed by the
// rest of the new one.
TEST_F(DownloadWorkerTest, FileChangedOnTheServerIsFetchedAgainFromZero)
{
    struct Case
    {
        const char *label;
        size_t newSize;
        const char *resumeQuery;
        QStringList expectedRanges;
    };
    const std::vector<Case> cases = {
        // The server sees the If-Range no longer matches and sends it all.
        {"sameSize", 1000, "", {"bytes=600-"}},
        // A server that ignores If-Range: its Content-Range names another size.
        {"otherSize", 1500, "ignoreIfRange=1", {"bytes=600-", ""}},
        // ... or the same size with another ETag.
        {"otherVersion", 1000, "ignoreIfRange=1", {"bytes=600-", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::string(c.label) + ".bin";
        const std::string tmp = dest(name) + ".tmp";
        m_tmp.write("files/" + name, makeContent(1000));
        const auto dropped = run(task("1", url(name, "closeAfter=600"), name));
        EXPECT_FALSE(dropped.ok);
        ASSERT_EQ(headerOf(tmp), std::make_pair(qint32(608), qint32(1008)));
        // Qt may send a dropped request once more by itself.
        const int firstRequests = ranges(name).size();

        std::string changed(c.newSize, '\0');
        for (size_t i = 0; i < changed.size(); ++i)
            changed[i] = static_cast<char>((i * 7 + 100) % 253);
        m_tmp.write("files/" + name, changed);
        QFile served(QString::fromStdString(m_files + "/" + name));
        ASSERT_TRUE(served.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            served.setFileTime(QDateTime::currentDateTimeUtc().addSecs(120), QFileDevice::FileModificationTime));
        served.close();

        const auto resumed = run(task("1", url(name, c.resumeQuery), name));
        EXPECT_TRUE(resumed.ok);
        EXPECT_EQ(readFile(dest(name)), changed);
        EXPECT_FALSE(exists(tmp));
        EXPECT_FALSE(exists(tmp + ".meta"));
        // Qt's own repeat of the dropped request can reach the server late,
        // after the resumed download has begun: the resume starts at its
        // first ranged request, and only repeats of the dropped one come
        // before it.
        const QStringList all = ranges(name);
        const int resumeStart = all.indexOf(c.expectedRanges.first(), firstRequests);
        ASSERT_GE(resumeStart, firstRequests);
        for (int i = firstRequests; i < resumeStart; ++i)
            EXPECT_EQ(all.at(i), all.at(0));
        EXPECT_EQ(all.mid(resumeStart), c.expectedRanges);
        const QJsonArray sent = testsupport::jsonArray(m_sim->requests("/files/" + name));
        ASSERT_GT(sent.size(), resumeStart);
        EXPECT_TRUE(sent.at(0).toObject().value("headers").toObject().value("if-range").isUndefined());
        EXPECT_FALSE(
            sent.at(resumeStart).toObject().value("headers").toObject().value("if-range").toString().isEmpty());
    }
}

// A kept temporary file that already holds as much as the server's file has:
// the server answers 416.
TEST_F(DownloadWorkerTest, TemporaryFileHoldingTheWholeFileEndsWithTheTarget)
{
    struct Case
    {
        const char *label;
        size_t kept;
        QStringList expectedRanges;
    };
    const std::vector<Case> cases = {
        {"whole", 1000, {"bytes=1000-"}},
        // More than the file has: the kept bytes are of another file.
        {"longer", 1200, {"bytes=1200-", ""}},
    };
    const std::string content = makeContent(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::string(c.label) + ".bin";
        m_tmp.write("files/" + name, content);
        const std::string kept = c.kept <= content.size() ? content : content + std::string(c.kept - 1000, 'x');
        writeTemporary(dest(name) + ".tmp", qint32(c.kept + 8), qint32(c.kept + 8), kept);
        const auto outcome = run(task("1", url(name), name));
        EXPECT_EQ(outcome.kind, WorkerProbe::Finished);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(readFile(dest(name)), content);
        EXPECT_FALSE(exists(dest(name) + ".tmp"));
        EXPECT_EQ(ranges(name), c.expectedRanges);
    }
}

// What an earlier layout or an interrupted step left beside the target is
// never joined into it: such a part is fetched again from 0, and a target
// that is already there stays as it is.
TEST_F(DownloadWorkerTest, LeftoversWithoutTheirHeaderFileAreNeverContinued)
{
    enum Leftover { HeaderInside, HeaderFileOnly, TargetAndSideFiles };
    struct Case
    {
        const char *label;
        Leftover leftover;
        qint32 first;
        qint32 second;
        bool ok;
        QStringList expectedRanges;
    };
    const std::vector<Case> cases = {
        // A stopped download of the earlier layout: continued, its header
        // would have become content.
        {"headerInside", HeaderInside, 608, 1008, true, {"bytes=0-"}},
        // The same left by a crash, its header still reading 0.
        {"headerInsideCrash", HeaderInside, 0, 0, true, {"bytes=0-"}},
        // Stopped between writing the header file and making the temporary
        // file, or between removing them.
        {"headerFileOnly", HeaderFileOnly, 608, 1008, true, {"bytes=0-"}},
        // Stopped after the target took the content's name, before the
        // files beside it went: the target is complete and stays.
        {"afterRename", TargetAndSideFiles, 1008, 1008, false, {"bytes=0-"}},
    };
    const std::string content = makeContent(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::string(c.label) + ".bin";
        const std::string tmp = dest(name) + ".tmp";
        m_tmp.write("files/" + name, content);
        switch (c.leftover) {
        case HeaderInside:
            writeTemporaryWithHeaderInside(tmp, c.first, c.second, content.substr(0, 600));
            break;
        case HeaderFileOnly:
            writeFile(tmp + ".header", headerBytes(c.first, c.second));
            break;
        case TargetAndSideFiles:
            writeFile(dest(name), content);
            writeFile(tmp + ".header", headerBytes(c.first, c.second));
            writeFile(tmp + ".meta", R"({"size":1000,"validator":""})");
            break;
        }
        m_probe->progress.clear();
        const auto outcome = run(task("1", url(name), name));
        EXPECT_EQ(outcome.kind, WorkerProbe::Finished);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(readFile(dest(name)), content);
        EXPECT_EQ(ranges(name), c.expectedRanges);
        for (const char *suffix : {".tmp", ".tmp.header", ".tmp.meta"})
            EXPECT_FALSE(exists(dest(name) + suffix)) << suffix;
    }
}

TEST_F(DownloadWorkerTest, StallEndsTheDownloadAndKeepsItForLater)
{
    // The first 500 bytes must come within one interval, also on a busy
    // machine; the server's pause is far longer.
    m_worker->setStallIntervalMs(1500);
    const std::string tmp = dest("small.bin") + ".tmp";
    const auto stalled = run(task("1", url("small.bin", "stallAfter=500&stallMs=30000"), "small.bin"));
    EXPECT_EQ(stalled.kind, WorkerProbe::Finished);
    EXPECT_FALSE(stalled.ok);
    ASSERT_TRUE(exists(tmp));
    EXPECT_EQ(headerOf(tmp), std::make_pair(qint32(508), qint32(1008)));
    EXPECT_FALSE(exists(dest("small.bin")));

    const auto resumed = run(task("1", url("small.bin"), "small.bin"));
    EXPECT_TRUE(resumed.ok);
    EXPECT_EQ(readFile(dest("small.bin")), makeContent(1000));
    EXPECT_FALSE(exists(tmp));
    EXPECT_EQ(ranges("small.bin").last(), "bytes=500-");
}

TEST_F(DownloadWorkerTest, PauseShorterThanTheStallIntervalIsWaitedFor)
{
    m_worker->setStallIntervalMs(3000);
    const auto outcome = run(task("1", url("small.bin", "stallAfter=500&stallMs=300"), "small.bin"));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(readFile(dest("small.bin")), makeContent(1000));
}

TEST_F(DownloadWorkerTest, DroppedConnectionKeepsTheDataForALaterDownload)
{
    const std::string tmp = dest("small.bin") + ".tmp";
    const auto dropped = run(task("1", url("small.bin", "closeAfter=500"), "small.bin"));
    EXPECT_FALSE(dropped.ok);
    ASSERT_TRUE(exists(tmp));
    EXPECT_EQ(headerOf(tmp), std::make_pair(qint32(508), qint32(1008)));

    const auto resumed = run(task("1", url("small.bin"), "small.bin"));
    EXPECT_TRUE(resumed.ok);
    EXPECT_EQ(readFile(dest("small.bin")), makeContent(1000));
    EXPECT_FALSE(exists(tmp));
    // Qt may send the dropped request once more by itself.
    QStringList sent = ranges("small.bin");
    sent.removeDuplicates();
    EXPECT_EQ(sent, (QStringList{"bytes=0-", "bytes=500-"}));
}

// A file of many read pieces and several write-back intervals, dropped
// part-way and resumed: the target is the served file.
TEST_F(DownloadWorkerTest, LargeFileDroppedAndResumedEndsWithTheServedFile)
{
    const size_t size = 12 * 1024 * 1024 + 3;
    const std::string content = makeContent(size);
    m_tmp.write("files/large.bin", content);
    const std::string tmp = dest("large.bin") + ".tmp";

    const auto dropped = run(task("1", url("large.bin", "closeAfter=5000000"), "large.bin"));
    EXPECT_FALSE(dropped.ok);
    ASSERT_TRUE(exists(tmp));
    EXPECT_EQ(headerOf(tmp), std::make_pair(qint32(5000008), qint32(size + 8)));

    const auto resumed = run(task("1", url("large.bin"), "large.bin"));
    EXPECT_TRUE(resumed.ok);
    EXPECT_FALSE(exists(tmp));
    EXPECT_TRUE(readFile(dest("large.bin")) == content);
}

TEST_F(DownloadWorkerTest, FileOverTheTasksBoundFailsAndLeavesNothing)
{
    // 8 MiB sent compressed, so that no length is known before the body.
    ASSERT_TRUE(m_sim->addRoute(R"({"method":"GET","path":"/files/endless.bin","body":")" + std::string(1024, 'e')
                                + R"(","repeat":8192})"));
    const struct
    {
        const char *name;
        std::string query;
        double maxBytes;
        bool ok;
    } cases[] = {
        {"small.bin", "", 999, false},       // the length says so at once
        {"endless.bin", "", 1 << 20, false}, // cut off while it arrives
        {"small.bin", "", 1000, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "?" + c.query);
        const std::string target = std::to_string(++n) + "-" + c.name;
        QJsonObject t = task("1", url(c.name, c.query), target);
        t.insert("maxBytes", c.maxBytes);
        const auto outcome = run(t);
        EXPECT_EQ(outcome.kind, WorkerProbe::Finished);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(exists(dest(target)), c.ok);
        for (const char *suffix : {".tmp", ".tmp.header", ".tmp.meta"})
            EXPECT_FALSE(exists(dest(target) + suffix)) << suffix;
    }
}

TEST_F(DownloadWorkerTest, NotFoundDeletesTheTemporaryFile)
{
    const std::string tmp = dest("missing.bin") + ".tmp";
    writeTemporary(tmp, 108, 1008, std::string(100, 'x'));
    const auto outcome = run(task("1", url("missing.bin"), "missing.bin"));
    EXPECT_EQ(outcome.kind, WorkerProbe::Finished);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(exists(tmp));
    EXPECT_FALSE(exists(tmp + ".header"));
    EXPECT_FALSE(exists(dest("missing.bin")));
}

// A failed download ends once, and its reply is ended from its finish, not
// from inside its own error signal (where Qt reports the error twice).
TEST_F(DownloadWorkerTest, AFailedDownloadEndsOnceAndItsReplyReportsItsErrorOnce)
{
    const QStringList urls = {url("missing.bin"), QStringLiteral("http://127.0.0.1:1/files/small.bin")};
    for (const QString &u : urls) {
        SCOPED_TRACE(u.toStdString());
        testsupport::LogCapture log;
        const size_t before = m_probe->outcomes.size();
        const auto outcome = run(task("1", u, "small.bin"));
        EXPECT_EQ(outcome.kind, WorkerProbe::Finished);
        EXPECT_FALSE(outcome.ok);
        // Anything that would still follow from the reply.
        testsupport::processEventsFor(200);
        EXPECT_EQ(m_probe->outcomes.size(), before + 1);
        EXPECT_EQ(log.count(QStringLiteral("must only be called once")), 0) << log.text().toStdString();
    }
}

TEST_F(DownloadWorkerTest, ExistingTargetFailsAndStaysAsItWas)
{
    m_tmp.write("out/small.bin", "old");
    const auto outcome = run(task("1", url("small.bin"), "small.bin"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(readFile(dest("small.bin")), "old");
    EXPECT_FALSE(exists(dest("small.bin.tmp")));
    EXPECT_FALSE(exists(dest("small.bin.tmp.header")));
}

TEST_F(DownloadWorkerTest, MissingTargetFolderFails)
{
    const auto outcome = run(task("1", url("small.bin"), "nofolder/small.bin"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(exists(m_tmp.file("out/nofolder")));
}

TEST_F(DownloadWorkerTest, OnlyHttpAndHttpsUrlsAreFetched)
{
    const QString port = QString::number(m_sim->port());
    const QStringList urls = {"ftp://127.0.0.1:" + port + "/files/small.bin",
                              "file://" + QString::fromStdString(m_files) + "/small.bin", "", "no url at all"};
    for (const QString &u : urls) {
        const auto outcome = run(task("1", u, "small.bin"));
        EXPECT_EQ(outcome.kind, WorkerProbe::Finished) << u.toStdString();
        EXPECT_FALSE(outcome.ok) << u.toStdString();
        EXPECT_FALSE(exists(dest("small.bin"))) << u.toStdString();
        EXPECT_FALSE(exists(dest("small.bin.tmp"))) << u.toStdString();
    }
    EXPECT_TRUE(ranges("small.bin").isEmpty());
}

TEST_F(DownloadWorkerTest, LateStopNeverStopsTheNextTask)
{
    for (int i = 0; i < 5; ++i) {
        const std::string first = "first" + std::to_string(i) + ".bin";
        const std::string second = "second" + std::to_string(i) + ".bin";
        const size_t before = m_probe->outcomes.size();
        ASSERT_TRUE(m_worker->assignTask(task("a", url("small.bin"), first)));
        // Reaches the worker before, during or after that download.
        m_worker->stopDownloadFile(url("small.bin"));
        ASSERT_TRUE(waitUntil([&] { return m_probe->outcomes.size() > before; }));
        const auto next = run(task("b", url("small.bin"), second));
        EXPECT_EQ(next.kind, WorkerProbe::Finished) << i;
        EXPECT_TRUE(next.ok) << i;
        EXPECT_EQ(readFile(dest(second)), makeContent(1000)) << i;
        EXPECT_EQ(m_probe->outcomes.size(), before + 2) << i;
    }
}

TEST_F(DownloadWorkerTest, DestructionStopsARunningDownloadAndKeepsItsData)
{
    const QJsonObject t = task("1", url("big.bin", "stallAfter=1000&stallMs=60000"), "big.bin");
    const QString tmp = QString::fromStdString(dest("big.bin") + ".tmp");
    ASSERT_TRUE(m_worker->assignTask(t));
    // Progress notices are rate-limited by Qt: watch the file instead.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(tmp).size() == 1000; }));
    m_worker.reset();
    ASSERT_TRUE(waitUntil([&] { return !m_probe->outcomes.empty(); }));
    EXPECT_EQ(m_probe->outcomes.back().kind, WorkerProbe::Paused);
    EXPECT_EQ(headerOf(dest("big.bin") + ".tmp"), std::make_pair(qint32(1008), qint32(200008)));
}

TEST(DownloadWorkerLifeTest, IdleAndUnstartedWorkersEndWithoutWaiting)
{
    // An idle worker sleeps on its wait condition: the quit wakes it.
    auto idle = std::make_unique<DownloadResourcesThread>();
    idle->start();
    idle->requestQuit();
    idle->waitFinished();
    idle.reset();
    // A worker whose thread never ran is destroyed as well.
    DownloadResourcesThread unstarted;
    EXPECT_TRUE(unstarted.assignTask(QJsonObject{{"url", "http://127.0.0.1:1/x"}}));
    EXPECT_TRUE(unstarted.isBusy());
    EXPECT_FALSE(unstarted.assignTask(QJsonObject{{"url", "http://127.0.0.1:1/y"}}));
}

} // namespace
