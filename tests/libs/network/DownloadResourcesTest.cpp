/*
 * Drives a DownloadResources pool against a local file server and checks how it shares tasks among
 * its workers. A test hands JSON tasks to startDownload or stopDownload, lets waitUntil pass time
 * until the expected signals have come, then reads the tasks back from the signal spies. The files
 * on disk and the Range headers the server recorded show what was really fetched. Unless a test
 * calls setDownloadConfig, the pool has a single worker, and several tests rely on that to make a
 * second task wait.
 */
#include "network/DownloadResources.h"

#include "DownloadTestFixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace downloadtest;
using testsupport::readFile;
using testsupport::waitUntil;

namespace {

// Row is the emission and column the argument: the finished signal carries its success flag at 0
// and the task at 1, while the other three carry the task at 0.
QJsonObject taskAt(const QSignalSpy &spy, int row, int column)
{
    return qvariant_cast<QJsonObject>(spy.at(row).at(column));
}

class DownloadPoolTest : public DownloadFixture
{
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        m_pool = std::make_unique<DownloadResources>();
        m_finished = std::make_unique<QSignalSpy>(m_pool.get(), &DownloadResources::signalDownloadFinished);
        m_paused = std::make_unique<QSignalSpy>(m_pool.get(), &DownloadResources::signalDownloadPasued);
        m_wait = std::make_unique<QSignalSpy>(m_pool.get(), &DownloadResources::signalDownloadWait);
        m_progress = std::make_unique<QSignalSpy>(m_pool.get(), &DownloadResources::signalDownloadProgress);
    }

    // The spies go before the pool, so nothing the pool emits while it is being destroyed is
    // recorded.
    void TearDown() override
    {
        m_finished.reset();
        m_paused.reset();
        m_wait.reset();
        m_progress.reset();
        m_pool.reset();
    }

    // About two seconds of data, in small pieces.
    QString slowUrl() const { return url("big.bin", "chunk=2000&chunkDelayMs=20"); }

    std::unique_ptr<DownloadResources> m_pool;
    std::unique_ptr<QSignalSpy> m_finished, m_paused, m_wait, m_progress;
};

TEST_F(DownloadPoolTest, FourthTaskWaitsForOneOfThreeWorkers)
{
    m_pool->setDownloadConfig(QJsonObject{{"download_thread", 3}});
    ASSERT_EQ(m_pool->workerCount(), 3);
    // 200000 bytes in pieces of 20000 make ten pieces 30 ms apart, about 0.3 s, so the first three
    // tasks are still running when the fourth arrives.
    const QString u = url("big.bin", "chunk=20000&chunkDelayMs=30");
    QList<QJsonObject> tasks;
    for (int i = 1; i <= 4; ++i)
        tasks << task(QString::number(i), u, "big" + std::to_string(i) + ".bin");
    for (const QJsonObject &t : tasks)
        m_pool->startDownload(t);

    // No waitUntil comes before this check: the wait signal has to be emitted within startDownload
    // itself.
    ASSERT_EQ(m_wait->count(), 1);
    EXPECT_EQ(taskAt(*m_wait, 0, 0), tasks.at(3));
    EXPECT_EQ(m_finished->count(), 0);

    ASSERT_TRUE(waitUntil([&] { return m_finished->count() == 4; }, 30000));
    QList<QJsonObject> order;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(m_finished->at(i).at(0).toBool());
        order << taskAt(*m_finished, i, 1);
    }
    // The waiting task could only start once another had finished.
    EXPECT_GT(order.indexOf(tasks.at(3)), 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(readFile(dest("big" + std::to_string(i) + ".bin")), makeContent(200000)) << i;
    EXPECT_EQ(m_paused->count(), 0);
}

// The count is held between 1 and 3: 0, -4, a missing key and the string "3" all give 1, and 5
// gives 3.
TEST(DownloadPoolConfigTest, DownloadThreadGivesOneToThreeWorkers)
{
    const std::vector<std::pair<QJsonObject, int>> cases = {
        {QJsonObject{{"download_thread", 1}}, 1},
        {QJsonObject{{"download_thread", 0}}, 1},
        {QJsonObject{}, 1},
        {QJsonObject{{"download_thread", "3"}}, 1},
        {QJsonObject{{"download_thread", -4}}, 1},
        {QJsonObject{{"download_thread", 2}}, 2},
        {QJsonObject{{"download_thread", 3}}, 3},
        {QJsonObject{{"download_thread", 5}}, 3},
    };
    for (const auto &c : cases) {
        DownloadResources pool;
        pool.setDownloadConfig(c.first);
        EXPECT_EQ(pool.workerCount(), c.second) << QJsonDocument(c.first).toJson().toStdString();
    }
    // Applying the same setting twice must neither add workers nor rename them.
    DownloadResources pool;
    pool.setDownloadConfig(QJsonObject{{"download_thread", 3}});
    pool.setDownloadConfig(QJsonObject{{"download_thread", 3}});
    EXPECT_EQ(pool.workerNames(), (QStringList{"Thread0", "Thread1", "Thread2"}));
}

TEST_F(DownloadPoolTest, StoppedWaitingTaskIsPausedAtOnceAndForgotten)
{
    const QJsonObject running = task("a", slowUrl(), "a.bin");
    const QJsonObject waiting = task("b", url("small.bin"), "b.bin");
    m_pool->startDownload(running);
    m_pool->startDownload(waiting);
    ASSERT_EQ(m_wait->count(), 1);

    // A waiting task has no worker to wait for, so its paused signal must be there as soon as
    // stopDownload returns.
    m_pool->stopDownload(waiting);
    ASSERT_EQ(m_paused->count(), 1);
    EXPECT_EQ(taskAt(*m_paused, 0, 0), waiting);

    // Progress shows that data is arriving, so the stop meets a running download and leaves a .tmp
    // file behind.
    ASSERT_TRUE(waitUntil([&] { return m_progress->count() > 0; }));
    m_pool->stopDownload(running);
    ASSERT_TRUE(waitUntil([&] { return m_paused->count() == 2; }));
    EXPECT_EQ(taskAt(*m_paused, 1, 0), running);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dest("a.bin") + ".tmp")));

    // The worker is free again and the stopped waiting task did not start.
    const QJsonObject next = task("c", url("small.bin"), "c.bin");
    m_pool->startDownload(next);
    ASSERT_TRUE(waitUntil([&] { return m_finished->count() == 1; }));
    EXPECT_EQ(taskAt(*m_finished, 0, 1), next);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dest("b.bin"))));
}

TEST_F(DownloadPoolTest, ProgressOfAThousandByteFileEndsAt99)
{
    const QJsonObject t = task("1", url("small.bin"), "small.bin");
    m_pool->startDownload(t);
    ASSERT_TRUE(waitUntil([&] { return m_finished->count() == 1; }));
    ASSERT_GT(m_progress->count(), 0);
    for (const QList<QVariant> &args : *m_progress) {
        EXPECT_EQ(qvariant_cast<QJsonObject>(args.at(0)), t);
        EXPECT_LE(args.at(1).toInt(), 100);
        EXPECT_TRUE(args.at(2).toString().isEmpty());
    }
    // The total includes 8 bytes of header besides the content, so the last step is 1000 of 1008,
    // or 99.2 percent, cut to 99.
    EXPECT_EQ(m_progress->last().at(1).toInt(), 99);
}

// The second call is neither queued nor reported as waiting, and the server sees a single request.
TEST_F(DownloadPoolTest, SameTaskGivenTwiceRunsOnce)
{
    const QJsonObject t = task("1", url("small.bin"), "small.bin");
    m_pool->startDownload(t);
    m_pool->startDownload(t);
    EXPECT_EQ(m_wait->count(), 0);
    ASSERT_TRUE(waitUntil([&] { return m_finished->count() == 1; }));
    EXPECT_EQ(ranges("small.bin").size(), 1);
}

TEST_F(DownloadPoolTest, ManyTasksGoThroughWithoutWalkingTheWholeTableEachTime)
{
    // Tasks that fail at once (a scheme that is never fetched), so that the
    // pool's own bookkeeping is what takes the time: with a walk through
    // every known task at each arrival and each end, forty thousand take
    // minutes.
    constexpr int kTasks = 40000;
    for (int i = 0; i < kTasks; ++i) {
        // The number goes into the id, the URL and the target name, so no task can be taken for a
        // repeat of another.
        const QString n = QString::number(i);
        m_pool->startDownload(task(n, "ftp://127.0.0.1/" + n, "many-" + n.toStdString()));
    }
    // The bound is for a machine under any load, not a speed goal: what is
    // checked is that every task of a very long queue ends, in order.
    ASSERT_TRUE(waitUntil([&] { return m_finished->count() == kTasks; }, 300000)) << m_finished->count();
    // First in, first out, also for a task that comes while the worker has
    // just fallen idle and older tasks still wait.
    int outOfTurn = -1;
    // With a single worker the tasks end in the order they ran, so row i must hold id i. The loop
    // stops at the first mismatch, and -1 means there was none.
    for (int i = 0; i < kTasks && outOfTurn < 0; ++i) {
        if (taskAt(*m_finished, i, 1).value("id").toString() != QString::number(i))
            outOfTurn = i;
    }
    EXPECT_EQ(outOfTurn, -1) << "task " << outOfTurn << " ended out of its turn";
}

TEST_F(DownloadPoolTest, StopWithoutIdStopsOnlyTasksWithoutId)
{
    // Two workers let both tasks run at once, so the stop has to choose between running downloads.
    m_pool->setDownloadConfig(QJsonObject{{"download_thread", 2}});
    QJsonObject anonymous = task("", slowUrl(), "anon.bin");
    anonymous.remove("id");
    const QJsonObject named = task("named", url("big.bin", "chunk=20000&chunkDelayMs=30"), "named.bin");
    m_pool->startDownload(anonymous);
    m_pool->startDownload(named);
    // An empty object has no id, and that must match only the task without one, not act as a stop
    // for everything.
    m_pool->stopDownload(QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return m_paused->count() == 1 && m_finished->count() == 1; }, 20000));
    EXPECT_EQ(taskAt(*m_paused, 0, 0), anonymous);
    EXPECT_EQ(taskAt(*m_finished, 0, 1), named);
    EXPECT_TRUE(m_finished->at(0).at(0).toBool());
}

TEST_F(DownloadPoolTest, TaskStoppedByItsIdCanBeStartedAgain)
{
    const QJsonObject t = task("1", slowUrl(), "big.bin");
    m_pool->startDownload(t);
    ASSERT_TRUE(waitUntil([&] { return m_progress->count() > 0; }));
    // The extra key makes this object differ from t, so the stop can only match by id. The paused
    // signal must still carry the task as it was started.
    QJsonObject sameId = t;
    sameId.insert("note", "stop it");
    m_pool->stopDownload(sameId);
    ASSERT_TRUE(waitUntil([&] { return m_paused->count() == 1; }));
    EXPECT_EQ(taskAt(*m_paused, 0, 0), t);

    m_pool->startDownload(t);
    ASSERT_TRUE(waitUntil([&] { return m_finished->count() == 1; }, 20000));
    EXPECT_TRUE(m_finished->at(0).at(0).toBool());
    EXPECT_EQ(readFile(dest("big.bin")), makeContent(200000));
    // One request from the stopped run and one from the restart.
    EXPECT_EQ(ranges("big.bin").size(), 2);
}

TEST_F(DownloadPoolTest, RestartRightAfterStopNeverSharesTheTemporaryFile)
{
    m_pool->setDownloadConfig(QJsonObject{{"download_thread", 3}});
    // Fifty pieces 10 ms apart take about half a second, which leaves time to stop and restart the
    // task in mid-download.
    const QJsonObject t = task("1", url("big.bin", "chunk=4000&chunkDelayMs=10"), "big.bin");
    m_pool->startDownload(t);
    ASSERT_TRUE(waitUntil([&] { return m_progress->count() > 0; }));
    // Given again before the worker has reported the stop: an idle worker
    // is free, but the task waits until the first one let go of the file.
    m_pool->stopDownload(t);
    m_pool->startDownload(t);
    ASSERT_TRUE(waitUntil([&] { return m_finished->count() == 1; }, 20000));
    EXPECT_TRUE(m_finished->at(0).at(0).toBool());
    // Two workers writing to one .tmp file would mix their bytes, so the exact content shows that
    // the second run waited its turn.
    EXPECT_EQ(readFile(dest("big.bin")), makeContent(200000));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dest("big.bin") + ".tmp")));
}

} // namespace
