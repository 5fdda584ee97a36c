/*
 * Drives UploadResources against a local simulator and checks the results it signals together with
 * the requests the simulator recorded. A task needs a storage token, then a signature requested
 * with that token, then the form that carries the file. The token is kept for later tasks; a token
 * request that gets no connection is tried again, and a rejected token is renewed. Tests change
 * the ini and the application properties while the uploader lives, and some wait for log lines
 * where no signal tells how far its thread has come.
 */
#include "LogCapture.h"
#include "RefusedPort.h"
#include "network/NetworkSettings.h"
#include "network/UploadResources.h"

#include "DownloadTestFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

// A token whose text is made where it is read: each reading records its
// thread (QVariant::toString runs the registered conversion).
struct ReadMarkedToken
{
    QString text;
};
// Needed to put the type into a QVariant. The macro specialises a Qt template and must stand at
// global scope, which is why the struct is outside the unnamed namespace.
Q_DECLARE_METATYPE(ReadMarkedToken)

using namespace downloadtest;
using testsupport::jsonArray;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

const char kTokenPath[] = "/tav/teacher/tool/storage/token";
const char kSignaturePath[] = "/api/upload/post/signature";
const char kUploadPath[] = "/storage/upload";
// Values of the application properties sent as token headers.
const char kUserToken[] = "user-token-5f1e9a";
const char kSecondToken[] = "second-token-77c0";

using testsupport::LogCapture;

// A loopback port that refuses connections, this program's whole run.
quint16 closedPort()
{
    // Static, so that every caller in the process gets the same port number and the holder lives
    // until the program ends.
    static const testsupport::RefusedPort port;
    return port.number();
}

class UploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sim = std::make_unique<testsupport::SchoolSim>();
        ASSERT_TRUE(m_sim->ok());
        ASSERT_TRUE(m_sim->storage(R"({"requiredHeaders": ["token", "ptkwozxswin"]})"));
        // Has to come before the uploader is made, since it also sets m_ini.
        writeIni(m_sim->baseUrl());
        qApp->setProperty("token", QString::fromLatin1(kUserToken));
        qApp->setProperty("ptkwozxswin", QString::fromLatin1(kSecondToken));
        m_upload = std::make_unique<UploadResources>(m_ini);
        // Short waits keep the tests that go through several failed token requests quick.
        m_upload->setTokenRetryIntervalMs(50, 200);
        m_spy = std::make_unique<QSignalSpy>(m_upload.get(), &UploadResources::sglUploadFinished);
    }

    void TearDown() override
    {
        // The spy goes before the object it listens to. The uploader goes next, while the
        // simulator, the ini and the token properties it works with are still there.
        m_spy.reset();
        m_upload.reset();
        qApp->setProperty("token", QVariant());
        qApp->setProperty("ptkwozxswin", QVariant());
    }

    // Written through QSettings, whose per-process cache of the file takes
    // the change at once: a rewrite of the file by hand with a text of the
    // same length within one tick of the file times went unseen by the
    // readers of this process, which kept the cached text.
    void writeIni(const std::string &resHost, const std::string &storageHost = {})
    {
        // The path is the same on every call, so an uploader built earlier finds the new values
        // under the name it already has.
        m_ini = qstr(m_tmp.file("program/version.ini"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_ini).path()));
        QSettings ini(m_ini, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        // Drops the keys of an earlier call; otherwise a storageHost once written would stay when
        // the next call gives none.
        ini.clear();
        ini.setValue("Host/resHost", qstr(resHost));
        if (!storageHost.empty())
            ini.setValue("Host/storageHost", qstr(storageHost));
        // Each of the two names is both an application property to read and the request header
        // that carries its value.
        ini.setValue("Header/tokenHeader", "token ptkwozxswin");
        ini.setValue("Api/tokenApi", "tav/teacher/tool/storage/token");
        // Writes the file now instead of at destruction, so that the status below covers the
        // write.
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
    }

    // Writes a file of the given size and returns the task for it. Results repeat localPath, so
    // tests compare that value to tell which task a result belongs to.
    QJsonObject fileTask(const std::string &name, size_t size)
    {
        return QJsonObject{{"localPath", qstr(m_tmp.write("answers/" + name, makeContent(size)))}};
    }

    // Here n is the total since the test began, not the number of new results: after
    // waitResults(1), the next single task needs waitResults(2). A surplus result that has already
    // arrived makes it false as well.
    bool waitResults(int n, int timeoutMs = 15000)
    {
        return waitUntil([&] { return m_spy->count() >= n; }, timeoutMs) && m_spy->count() == n;
    }
    bool ok(int i) const { return m_spy->at(i).at(0).toBool(); }
    QJsonObject result(int i) const { return qvariant_cast<QJsonObject>(m_spy->at(i).at(1)); }
    // Counts from the start of the test, as SetUp makes a new simulator each time.
    int requestCount(const char *path) const { return jsonArray(m_sim->requests(path)).size(); }
    // The "token" header of the i-th storage token request.
    QString sentToken(int i) const
    {
        // With an index past the end, Qt gives an undefined value and the result is an empty
        // string, so tests check the request count first.
        const QJsonObject request = jsonArray(m_sim->requests(kTokenPath)).at(i).toObject();
        return request.value("headers").toObject().value("token").toString();
    }

    testsupport::TempDir m_tmp;
    std::unique_ptr<testsupport::SchoolSim> m_sim;
    QString m_ini;
    std::unique_ptr<UploadResources> m_upload;
    std::unique_ptr<QSignalSpy> m_spy;
};

// Blocks on a GET while waitUntil keeps the event loop going. A failed or unfinished request gives
// whatever has been read, possibly nothing, so the caller's comparison of contents has to notice
// it.
QByteArray fetch(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    waitUntil([&] { return reply->isFinished(); });
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

TEST_F(UploadTest, FileGoesThroughTokenSignatureAndForm)
{
    const QJsonObject task = fileTask("voice.wav", 50000);
    m_upload->startUpload(task);
    ASSERT_TRUE(waitResults(1));
    EXPECT_TRUE(ok(0));
    const QJsonObject reply = result(0).value("uploadResult").toObject();
    // The default of -1 matters: a reply without errorCode would otherwise read as 0 and pass for
    // a success.
    EXPECT_EQ(reply.value("errorCode").toInt(-1), 0);
    EXPECT_EQ(result(0).value("localPath"), task.value("localPath"));

    const QJsonArray stored = jsonArray(m_sim->uploads());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).toObject().value("filename").toString(), "voice.wav");
    EXPECT_EQ(stored.at(0).toObject().value("size").toInt(), 50000);
    const QString url = reply.value("body").toObject().value("url").toString();
    // Reads the stored file back through the address in the reply, since the size alone would not
    // show altered bytes.
    EXPECT_EQ(fetch(url), bytes(makeContent(50000)));

    const QJsonArray tokenRequests = jsonArray(m_sim->requests(kTokenPath));
    ASSERT_EQ(tokenRequests.size(), 1);
    const QJsonObject tokenHeaders = tokenRequests.at(0).toObject().value("headers").toObject();
    EXPECT_EQ(tokenHeaders.value("token").toString(), kUserToken);
    EXPECT_EQ(tokenHeaders.value("ptkwozxswin").toString(), kSecondToken);

    const QJsonArray signatures = jsonArray(m_sim->requests(kSignaturePath));
    ASSERT_EQ(signatures.size(), 1);
    const QJsonObject signature = signatures.at(0).toObject();
    // The signature request carries the storage token from the step before, not the user's token.
    EXPECT_EQ(signature.value("headers").toObject().value("x-storage-authorization").toString(), "stoken-1");
    // The simulator records a request body as text inside its own JSON, so the body is parsed
    // separately.
    const QJsonObject body = QJsonDocument::fromJson(signature.value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("businessKey").toString(), "bk-test");
    EXPECT_EQ(body.value("needShortURL"), QJsonValue(true));
    EXPECT_EQ(body.value("uploadFiles").toArray().at(0).toObject().value("fileNameOrSuffix").toString(), "voice.wav");
}

TEST_F(UploadTest, QueuedTasksGiveOneResultEachInOrderWithOneToken)
{
    const QJsonObject first = fileTask("a.png", 3000);
    const QJsonObject second = fileTask("b.png", 4000);
    m_upload->startUpload(first);
    m_upload->startUpload(second);
    ASSERT_TRUE(waitResults(2));
    EXPECT_TRUE(ok(0));
    EXPECT_TRUE(ok(1));
    EXPECT_EQ(result(0).value("localPath"), first.value("localPath"));
    EXPECT_EQ(result(1).value("localPath"), second.value("localPath"));
    // The second task uses the storage token fetched for the first.
    EXPECT_EQ(requestCount(kTokenPath), 1);
    EXPECT_EQ(jsonArray(m_sim->uploads()).size(), 2);
}

TEST_F(UploadTest, MissingFileFailsAndTheNextTaskProceeds)
{
    const QJsonObject missing{{"localPath", qstr(m_tmp.file("answers/none.wav"))}};
    const QJsonObject present = fileTask("here.wav", 2000);
    m_upload->startUpload(missing);
    m_upload->startUpload(present);
    ASSERT_TRUE(waitResults(2));
    EXPECT_FALSE(ok(0));
    // A failure found before any request gives a plain string here, whereas a server's refusal
    // gives the reply as an object.
    EXPECT_EQ(result(0).value("uploadResult").toString(), "file does not exist");
    EXPECT_EQ(result(0).value("localPath"), missing.value("localPath"));
    EXPECT_TRUE(ok(1));
    EXPECT_EQ(result(1).value("localPath"), present.value("localPath"));
    EXPECT_EQ(jsonArray(m_sim->uploads()).size(), 1);
}

TEST_F(UploadTest, RefusedTokenFailsTheTaskThatNeededIt)
{
    ASSERT_TRUE(m_sim->storage(R"({"tokenFail": 1})"));
    const QJsonObject first = fileTask("a.wav", 1000);
    m_upload->startUpload(first);
    ASSERT_TRUE(waitResults(1));
    EXPECT_FALSE(ok(0));
    EXPECT_EQ(result(0).value("localPath"), first.value("localPath"));
    // Compared as a JSON value because toBool would also give false for a missing key.
    EXPECT_EQ(result(0).value("uploadResult").toObject().value("success"), QJsonValue(false));
    EXPECT_EQ(requestCount(kSignaturePath), 0);

    m_upload->startUpload(fileTask("b.wav", 1000));
    ASSERT_TRUE(waitResults(2));
    EXPECT_TRUE(ok(1));
    // One request was refused for the first task and one granted for the second. A refusal is an
    // answer, so unlike a failed connection it is not tried again within the task.
    EXPECT_EQ(requestCount(kTokenPath), 2);
}

TEST_F(UploadTest, RejectedTokenIsRenewedAndTheTaskSignedAgain)
{
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitResults(1));
    ASSERT_TRUE(m_sim->storage(R"({"expireToken": true})"));
    m_upload->startUpload(fileTask("b.wav", 1000));
    ASSERT_TRUE(waitResults(2));
    EXPECT_TRUE(ok(1));
    EXPECT_EQ(requestCount(kTokenPath), 2);
    // One signature for the first task, then two for the second: the one rejected with the expired
    // token and the one made with its replacement.
    EXPECT_EQ(requestCount(kSignaturePath), 3);
    EXPECT_EQ(jsonArray(m_sim->uploads()).size(), 2);
}

TEST_F(UploadTest, SignatureRejectedThreeTimesEndsTheTask)
{
    ASSERT_TRUE(m_sim->storage(R"({"rejectAllSignatures": true})"));
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitResults(1));
    EXPECT_FALSE(ok(0));
    EXPECT_EQ(result(0).value("uploadResult").toObject().value("errorCode").toInt(), 10002);
    // The task is given up after the third rejection, which keeps a server that rejects every
    // token from holding up the queue for good.
    EXPECT_EQ(requestCount(kSignaturePath), 3);
    EXPECT_EQ(requestCount(kUploadPath), 0);

    // This setting stays in force until it is switched off, so the next task needs it cleared.
    ASSERT_TRUE(m_sim->storage(R"({"rejectAllSignatures": false})"));
    m_upload->startUpload(fileTask("b.wav", 1000));
    ASSERT_TRUE(waitResults(2));
    EXPECT_TRUE(ok(1));
}

TEST_F(UploadTest, FailedStepEndsTheTaskWithItsReply)
{
    // A failed signature sends nothing to the upload address.
    ASSERT_TRUE(m_sim->storage(R"({"signatureFail": 1})"));
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitResults(1));
    EXPECT_FALSE(ok(0));
    EXPECT_EQ(result(0).value("uploadResult").toObject().value("errorCode").toInt(), 500);
    EXPECT_EQ(requestCount(kUploadPath), 0);

    ASSERT_TRUE(m_sim->storage(R"({"uploadFail": 1})"));
    m_upload->startUpload(fileTask("b.wav", 1000));
    ASSERT_TRUE(waitResults(2));
    EXPECT_FALSE(ok(1));
    EXPECT_EQ(result(1).value("uploadResult").toObject().value("errorCode").toInt(), 500);

    m_upload->startUpload(fileTask("c.wav", 1000));
    ASSERT_TRUE(waitResults(3));
    EXPECT_TRUE(ok(2));
    // Only the third file was stored; the first task ended at its signature and the second at its
    // upload.
    EXPECT_EQ(jsonArray(m_sim->uploads()).size(), 1);
}

TEST_F(UploadTest, SignatureGoesToTheStorageHostWhenOneIsSet)
{
    // The token comes from resHost; nobody answers at the storage host.
    writeIni(m_sim->baseUrl(), "http://127.0.0.1:" + std::to_string(closedPort()));
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitResults(1));
    EXPECT_FALSE(ok(0));
    // Without a connection there is no reply object to pass on, so the result holds text. The
    // signature step does not wait and retry as the token step does; the task ends here.
    EXPECT_TRUE(result(0).value("uploadResult").isString());
    EXPECT_EQ(requestCount(kTokenPath), 1);
    EXPECT_EQ(requestCount(kSignaturePath), 0);
    EXPECT_EQ(requestCount(kUploadPath), 0);
}

// The ini the test rewrites is read anew, also when the rewrite has the same
// length and the same file time as the text a reader of this process saw.
TEST_F(UploadTest, TheTestsRewriteOfTheIniIsSeenWithinOneFileTimeTick)
{
    // This first read matters: it puts the old text into the cache that the later read must not be
    // answered from.
    const QString before = NetworkSettings::value(m_ini, "Host/resHost", QString()).toString();
    const QDateTime time = QFileInfo(m_ini).lastModified();
    const std::string other = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    // Equal length is the condition under test. It holds only if the closed port has as many
    // digits as the simulator's port, for example five in both.
    ASSERT_EQ(other.size(), size_t(before.size()));
    writeIni(other);
    QFile file(m_ini);
    // ReadWrite keeps the contents, whereas WriteOnly would empty the file. It is opened only to
    // set its time back, so that neither length nor time tells the new text from the old.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(NetworkSettings::value(m_ini, "Host/resHost", QString()).toString(), qstr(other));
}

TEST_F(UploadTest, TokenIsRetriedAfterNetworkFailures)
{
    LogCapture log;
    writeIni("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    const QJsonObject task = fileTask("a.wav", 1000);
    m_upload->startUpload(task);
    ASSERT_TRUE(waitUntil([&log] { return log.count("storage token request failed") >= 3; }));
    // Three failed tries have given no result: the task stays pending instead of being reported as
    // failed.
    EXPECT_EQ(m_spy->count(), 0);

    // The host is read again before every try.
    writeIni(m_sim->baseUrl());
    ASSERT_TRUE(waitResults(1));
    EXPECT_TRUE(ok(0));
    EXPECT_EQ(result(0).value("localPath"), task.value("localPath"));
}

TEST_F(UploadTest, DestructionEndsARetryingLoop)
{
    LogCapture log;
    writeIni("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    // A minute between tries means that the loop is all but surely waiting when it is destroyed,
    // and the destructor has to wake it rather than sit the wait out.
    m_upload->setTokenRetryIntervalMs(60000, 60000);
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitUntil([&log] { return log.count("storage token request failed") >= 1; }));
    m_spy.reset();
    // TearDown resets both pointers again, which does nothing once they are empty.
    m_upload.reset();
    // Read straight after the destructor returns, so the destructor must have waited for the
    // thread to end.
    EXPECT_EQ(log.count("upload thread is finish"), 1);
}

TEST_F(UploadTest, StoppedLoopKeepsQueuedTasksForTheNextStart)
{
    const QJsonObject a = fileTask("a.wav", 1000);
    const QJsonObject b = fileTask("b.wav", 1000);
    const QJsonObject c = fileTask("c.wav", 1000);
    LogCapture log;
    m_upload->startUpload(a);
    m_upload->startUpload(b);
    m_upload->stopUpload();
    // The loop ends after the task it is working on, if any.
    ASSERT_TRUE(waitUntil([&log] { return log.count("upload loop ends") == 1; }));
    // The stop may come before the loop has taken the first task or while it works on it, so no
    // result and one result are both right.
    EXPECT_LE(m_spy->count(), 1);
    m_upload->startUpload(c);
    // Starting c also takes up what the stop left behind, and the earlier tasks keep their place
    // before it.
    ASSERT_TRUE(waitResults(3));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ok(i)) << i;
    EXPECT_EQ(result(0).value("localPath"), a.value("localPath"));
    EXPECT_EQ(result(1).value("localPath"), b.value("localPath"));
    EXPECT_EQ(result(2).value("localPath"), c.value("localPath"));
}

// Guards g_readers, since the conversion runs on whichever thread reads the token.
QMutex g_readersMutex;
QSet<QThread *> g_readers;

QString readToken(const ReadMarkedToken &token)
{
    QMutexLocker lock(&g_readersMutex);
    g_readers.insert(QThread::currentThread());
    return token.text;
}

// The application's properties are written on its thread and are not
// guarded for others: the upload thread sends the values read there.
TEST_F(UploadTest, TokenHeadersAreReadOnTheApplicationsThreadOnly)
{
    // Qt accepts one converter for a pair of types per process. As a static it is registered once,
    // even when the test is repeated in the same run.
    static const bool registered = QMetaType::registerConverter<ReadMarkedToken, QString>(&readToken);
    ASSERT_TRUE(registered);
    {
        // The block releases the lock before the upload starts. readToken takes the same mutex,
        // which is not recursive, so holding it longer would block the reading.
        QMutexLocker lock(&g_readersMutex);
        g_readers.clear();
    }
    qApp->setProperty("token", QVariant::fromValue(ReadMarkedToken{QString::fromLatin1(kUserToken)}));
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitResults(1));
    EXPECT_TRUE(ok(0));
    EXPECT_EQ(sentToken(0), kUserToken);
    QMutexLocker lock(&g_readersMutex);
    // Equality also fails for an empty set, so the test cannot pass without the token having been
    // read.
    EXPECT_EQ(g_readers, QSet<QThread *>{qApp->thread()});
}

// A token refreshed while the upload thread waits to try again, and one
// refreshed between two uploads, go with the next token request.
TEST_F(UploadTest, ARefreshedTokenGoesWithTheNextTokenRequest)
{
    LogCapture log;
    writeIni("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitUntil([&log] { return log.count("storage token request failed") >= 1; }));
    // The token is changed before the ini. In the other order a retry could reach the simulator
    // while the old token was still set.
    qApp->setProperty("token", QStringLiteral("refreshed-during-retries"));
    writeIni(m_sim->baseUrl());
    ASSERT_TRUE(waitResults(1));
    EXPECT_TRUE(ok(0));
    // The failed tries went to the closed port, so the simulator has seen only the one that
    // succeeded.
    ASSERT_EQ(requestCount(kTokenPath), 1);
    EXPECT_EQ(sentToken(0), "refreshed-during-retries");

    qApp->setProperty("token", QStringLiteral("refreshed-between-uploads"));
    // Without the expiry the second upload would reuse the kept storage token and send no token
    // request to look at.
    ASSERT_TRUE(m_sim->storage(R"({"expireToken": true})"));
    m_upload->startUpload(fileTask("b.wav", 1000));
    ASSERT_TRUE(waitResults(2));
    EXPECT_TRUE(ok(1));
    ASSERT_EQ(requestCount(kTokenPath), 2);
    EXPECT_EQ(sentToken(1), "refreshed-between-uploads");
}

TEST_F(UploadTest, TokenHeaderValuesAndStorageTokenStayOutOfTheLog)
{
    LogCapture log;
    m_upload->startUpload(fileTask("a.wav", 1000));
    ASSERT_TRUE(waitResults(1));
    ASSERT_TRUE(ok(0));
    const QString text = log.text();
    EXPECT_FALSE(text.contains(kUserToken));
    EXPECT_FALSE(text.contains(kSecondToken));
    EXPECT_FALSE(text.contains("stoken-1"));
    // Shows that the header was logged with its value masked; without this the checks above would
    // also pass on a log that never mentions the token.
    EXPECT_TRUE(text.contains("\"token\" value = ***")) << text.toStdString();
}

} // namespace
