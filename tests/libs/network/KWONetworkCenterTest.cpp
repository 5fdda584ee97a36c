// The network centre as the client sees it: through the exported class,
// the interfaces and string-based signal connections only.
#include <kwonetwork/KWONetworkCenter.h>

#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Each test owns the centre through the parent of its first getInstance
// call, so that every test starts with a fresh centre.
class KWONetworkCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The owner has to exist before the centre, because only the getInstance call that makes
        // the centre sets its parent.
        owner = std::make_unique<QObject>();
        centre = KWONetworkCenter::getInstance(owner.get());
        ASSERT_NE(centre, nullptr);
        // getInstance also returns a pointer when an older centre is still alive, so the null
        // check alone would not notice one. The parent shows that this call made the centre.
        ASSERT_EQ(centre->getObject()->parent(), owner.get()) << "a centre of an earlier test is still alive";
    }

    // Deleting this object deletes the centre as its child. GoogleTest builds a new fixture for
    // each test, so the centre ends with the fixture unless a test resets the owner earlier.
    std::unique_ptr<QObject> owner;
    // Not owned here, and dangling as soon as the owner is reset.
    IKWONetworkCenter *centre = nullptr;
};

TEST_F(KWONetworkCenterTest, OneCentreKeepsItsFirstParent)
{
    QObject other;
    EXPECT_EQ(KWONetworkCenter::getInstance(&other), centre);
    EXPECT_EQ(KWONetworkCenter::getInstance(nullptr), centre);
    EXPECT_EQ(centre->getObject()->parent(), owner.get());
    // The metacast returns the address of the interface part of the object, which may differ from
    // the address of its QObject part. Both sides are therefore compared as interface addresses,
    // through void pointers.
    EXPECT_EQ(centre->getObject()->qt_metacast("IKWONetworkCenter"), static_cast<void *>(centre));
}

TEST_F(KWONetworkCenterTest, ANewCentreIsMadeOnceTheFirstParentIsGone)
{
    // A QPointer turns null when its object is destroyed. The raw centre pointer dangles after the
    // reset, so only this one may be asked.
    QPointer<QObject> old = centre->getObject();
    owner.reset();
    EXPECT_TRUE(old.isNull()) << "the centre goes with its parent";
    // A local parent takes the second centre with it when the test returns, so the next SetUp
    // finds none alive.
    QObject parent;
    IKWONetworkCenter *fresh = KWONetworkCenter::getInstance(&parent);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getObject()->parent(), &parent);
    EXPECT_NE(fresh->getIKWOHttpOperator(), nullptr);
}

TEST_F(KWONetworkCenterTest, GettersAreStableAndAnswerTheirInterfaceName)
{
    IKWOHttpOperator *http = centre->getIKWOHttpOperator();
    IKWOResOperator *res = centre->getIKWOResOperator();
    IKWONetworkDecetor *detector = centre->getIKWONetworkDecetor();
    ASSERT_TRUE(http && res && detector);
    EXPECT_EQ(centre->getIKWOHttpOperator(), http);
    EXPECT_EQ(centre->getIKWOResOperator(), res);
    EXPECT_EQ(centre->getIKWONetworkDecetor(), detector);

    EXPECT_EQ(http->getObject()->qt_metacast("IKWOHttpOperator"), static_cast<void *>(http));
    EXPECT_EQ(res->getObject()->qt_metacast("IKWOResOperator"), static_cast<void *>(res));
    EXPECT_EQ(detector->getObject()->qt_metacast("IKWONetworkDecetor"), static_cast<void *>(detector));
    // For an interface, qobject_cast asks by the id declared with Q_DECLARE_INTERFACE, so this
    // also checks that the id is known to the object.
    EXPECT_EQ(qobject_cast<IKWOHttpOperator *>(http->getObject()), http);
    for (QObject *op : {http->getObject(), res->getObject(), detector->getObject()})
        EXPECT_EQ(op->parent(), centre->getObject());
}

TEST_F(KWONetworkCenterTest, CallersConnectBySignatureText)
{
    QObject *http = centre->getIKWOHttpOperator()->getObject();
    QObject *res = centre->getIKWOResOperator()->getObject();
    QObject *detector = centre->getIKWONetworkDecetor()->getObject();
    // The leading 2 is the mark that the SIGNAL macro puts before a signature. A wrong spelling
    // shows only at run time, so each text has to match its signal's name to the letter. The
    // second entry differs from the first in its blanks alone, which Qt removes before it looks
    // the signal up.
    const std::pair<QObject *, const char *> signals_[] = {
        {http, "2sglHttpRequestFinish(QString,QJsonObject,QString)"},
        {http, "2sglHttpRequestFinish(QString, QJsonObject, QString)"},
        {http, "2sglHttpRequestError(QString,int,QString)"},
        {http, "2sglhttptimeout(QString)"},
        {res, "2signalDownloadStart(bool,QJsonObject)"},
        {res, "2signalDownloadFinished(bool,QJsonObject)"},
        {res, "2signalDownloadProgress(QJsonObject,int,QString)"},
        {res, "2signalDownloadPasued(QJsonObject)"},
        {res, "2signalDownloadWait(QJsonObject)"},
        {res, "2signalUploadFinished(bool,QJsonObject)"},
        {res, "2signalUploadProgress(QJsonObject,int)"},
        {detector, "2sglNetWorkState(bool)"},
        {detector, "2sglNetWorkStateChanged(bool)"},
    };
    for (const auto &[object, signal] : signals_) {
        QSignalSpy spy(object, signal);
        EXPECT_TRUE(spy.isValid()) << signal;
    }
}

TEST_F(KWONetworkCenterTest, PostThroughTheInterfaceReachesTheSchool)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    ASSERT_TRUE(
        sim.addRoute(R"({"method":"POST","path":"/tav/learning/studentWin/user/live/init","json":{"success":true}})"));
    IKWOHttpOperator *http = centre->getIKWOHttpOperator();
    QSignalSpy finished(http->getObject(), "2sglHttpRequestFinish(QString,QJsonObject,QString)");

    // The path goes in without a leading slash and the host apart from it, while the route above
    // names the same path with the slash.
    const int id = http->post(QJsonObject{{"Content-Type", "application/json"}}, QJsonObject{{"lessonId", "7"}},
                              "tav/learning/studentWin/user/live/init", qstr(sim.baseUrl()));
    ASSERT_TRUE(testsupport::waitForSignal(finished, 10000));
    EXPECT_TRUE(finished.at(0).at(0).toString().contains("tav/learning/studentWin/user/live/init"));
    // The id returned by post comes back as replayId, which lets a caller match an answer to its
    // request.
    EXPECT_EQ(finished.at(0).at(1).toJsonObject().value("replayId").toInt(), id);
}

TEST_F(KWONetworkCenterTest, ReservedAndArrayOperationsDoNothing)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    testsupport::TempDir dir;
    IKWOHttpOperator *http = centre->getIKWOHttpOperator();
    IKWOResOperator *res = centre->getIKWOResOperator();
    QSignalSpy finished(http->getObject(), "2sglHttpRequestFinish(QString,QJsonObject,QString)");
    QSignalSpy failed(http->getObject(), "2sglHttpRequestError(QString,int,QString)");
    QSignalSpy downloads(res->getObject(), "2signalDownloadFinished(bool,QJsonObject)");
    QSignalSpy waiting(res->getObject(), "2signalDownloadWait(QJsonObject)");
    QSignalSpy uploads(res->getObject(), "2signalUploadFinished(bool,QJsonObject)");

    const QString host = qstr(sim.baseUrl());
    http->reservedRequest(QJsonObject{{"Content-Type", "application/json"}}, {}, "api/reserved", host);
    http->reservedRequest(QJsonObject{{"Content-Type", "application/json"}}, {}, "api/reserved", host, "GET");
    const QString dest = qstr(dir.file("file.bin"));
    // One task serves both array calls. No file exists at localPath, so an upload that did run
    // would still signal a failure, and dest is where a download would have left its file.
    const QJsonObject task{{"url", qstr(sim.url("/api/reserved"))}, {"dest", dest}, {"localPath", dest}};
    // The array braces choose the overload under test; a bare object would choose the one that
    // starts a transfer.
    res->startDownload(QJsonArray{task});
    res->startUpload(QJsonArray{task});
    res->stopUpload(QString("file.bin"));
    EXPECT_EQ(res->resourceInfo("anything"), QJsonObject());
    EXPECT_EQ(res->resourceInfo(QString()), QJsonObject());

    // Nothing is sent and nothing comes back.
    EXPECT_FALSE(waitUntil(
        [&] {
            return !finished.isEmpty() || !failed.isEmpty() || !downloads.isEmpty() || !waiting.isEmpty()
                   || !uploads.isEmpty();
        },
        500));
    // The spies would miss a request whose answer is not reported, so the simulator's own record
    // is checked as well.
    EXPECT_EQ(sim.requests(), "[]");
    EXPECT_FALSE(QFile::exists(dest));
}

} // namespace
