/*
 * Runs KWOResOperator against a local school simulator and checks that it passes work on to its
 * download workers and its uploader and hands their signals back. The fixture writes an ini that
 * names the simulator, sets the token property and then builds the operator from that ini. One
 * test shows that the array and name overloads have no effect by following them with a task that
 * does run. The other holds the pool to one worker, so that waiting, stopping and finishing come
 * in a known order, and then sends one upload.
 */
#include "network/KWOResOperator.h"

#include "network/DownloadResources.h"
#include "DownloadTestFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace downloadtest;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// The operator as the client sees it: an interface pointer and string
// connections on its QObject.
class ResOperatorTest : public DownloadFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the lines below use its temporary directory and its
        // simulator.
        DownloadFixture::SetUp();
        const std::string ini = m_tmp.write("program/version.ini",
                                            "[Host]\nresHost=" + m_sim->baseUrl() + "\n[Header]\ntokenHeader=token\n");
        qApp->setProperty("token", "operator-test-token");
        m_operator = std::make_unique<KWOResOperator>(qstr(ini));
        m_res = qobject_cast<IKWOResOperator *>(m_operator.get());
    }

    void TearDown() override
    {
        m_operator.reset();
        // The application object outlives the test; an invalid QVariant removes the property
        // again.
        qApp->setProperty("token", QVariant());
    }

    std::unique_ptr<KWOResOperator> m_operator;
    // Points into m_operator, so it must not be used after TearDown has reset that.
    IKWOResOperator *m_res = nullptr;
};

TEST_F(ResOperatorTest, AnswersItsInterfaceAndIgnoresTheReservedOverloads)
{
    ASSERT_NE(m_res, nullptr);
    EXPECT_EQ(m_res->getObject(), m_operator.get());
    EXPECT_EQ(m_operator->qt_metacast("IKWOResOperator"), static_cast<void *>(m_res));

    QSignalSpy start(m_res->getObject(), SIGNAL(signalDownloadStart(bool, QJsonObject)));
    QSignalSpy uploadProgress(m_res->getObject(), SIGNAL(signalUploadProgress(QJsonObject, int)));
    QSignalSpy finished(m_res->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)));
    QSignalSpy uploaded(m_res->getObject(), SIGNAL(signalUploadFinished(bool, QJsonObject)));
    ASSERT_TRUE(start.isValid());
    ASSERT_TRUE(uploadProgress.isValid());

    m_res->startDownload(QJsonArray{task("1", url("small.bin"), "small.bin")});
    m_res->startUpload(QJsonArray{QJsonObject{{"localPath", qstr(m_tmp.write("a.wav", "x"))}}});
    m_res->stopUpload(QString("a.wav"));
    EXPECT_TRUE(m_res->resourceInfo("small.bin").isEmpty());

    // Something that does happen, to be sure that nothing else did.
    m_res->startDownload(task("2", url("small.bin"), "other.bin"));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(qvariant_cast<QJsonObject>(finished.at(0).at(1)).value("id").toString(), "2");
    // Both tasks name the same remote file. Had the array overload started its task too, the
    // simulator would have seen two requests here instead of one.
    EXPECT_EQ(ranges("small.bin").size(), 1);
    EXPECT_EQ(uploaded.count(), 0);
    EXPECT_EQ(start.count(), 0);
    EXPECT_EQ(uploadProgress.count(), 0);
}

TEST_F(ResOperatorTest, ForwardsThePoolsAndTheUploadsSignals)
{
    QObject *object = m_res->getObject();
    QSignalSpy finished(object, "2signalDownloadFinished(bool,QJsonObject)");
    QSignalSpy progress(object, "2signalDownloadProgress(QJsonObject,int,QString)");
    QSignalSpy paused(object, "2signalDownloadPasued(QJsonObject)");
    QSignalSpy waiting(object, "2signalDownloadWait(QJsonObject)");
    QSignalSpy uploaded(object, "2signalUploadFinished(bool,QJsonObject)");

    // With a single worker the second task has to wait until the first one gives it up.
    m_res->setDownloadConfig(QJsonObject{{"download_thread", 1}});
    EXPECT_EQ(m_operator->downloadResources()->workerCount(), 1);

    // A task without "id" is what the argument-less stop reaches.
    QJsonObject slow = task("", url("big.bin", "chunk=2000&chunkDelayMs=20"), "big.bin");
    slow.remove("id");
    const QJsonObject queued = task("q", url("small.bin"), "small.bin");
    m_res->startDownload(slow);
    m_res->startDownload(queued);
    // Checked before any event loop runs, so the waiting signal must not depend on one.
    ASSERT_EQ(waiting.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return progress.count() > 0; }));
    // Stops the running task without an id and leaves the queued one, whose id is "q", to finish
    // below.
    m_res->stopDownload();
    ASSERT_TRUE(waitUntil([&] { return paused.count() == 1; }));
    EXPECT_EQ(qvariant_cast<QJsonObject>(paused.at(0).at(0)), slow);
    // The freed worker takes the waiting task.
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(qvariant_cast<QJsonObject>(finished.at(0).at(1)), queued);

    m_res->startUpload(QJsonObject{{"localPath", qstr(m_tmp.write("answers/a.wav", makeContent(2000)))}});
    ASSERT_TRUE(waitUntil([&] { return uploaded.count() == 1; }));
    EXPECT_TRUE(uploaded.at(0).at(0).toBool());
    m_res->stopUpload();
}

} // namespace
