/*
 * Runs KWOTokenOperater against a local school server. The session's tokens live as properties on
 * qApp: the fixture sets them, a refresh sends two of them as a form, and a good answer overwrites
 * them and emits signalRefreshTokenFinished. The fixture's tests script the server's answer, start
 * a refresh, and wait for a signal before they read the properties. The last test has no fixture
 * and starts the refresh through KWOResumeWatcher.
 */
#include "services/KWOResumeWatcher.h"
#include "services/KWOTokenOperater.h"

#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using testsupport::LogCapture;

using testsupport::jsonArray;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

const char kPath[] = "/surrogates/passport/user/refresh";

class TokenOperaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A QSignalSpy on QNetworkAccessManager::finished has to store the reply pointer, so its
        // type must be known to the meta-object system.
        qRegisterMetaType<QNetworkReply *>();
        ASSERT_TRUE(sim.ok());
        op.setRefreshUrl(QUrl(qstr(sim.url(kPath))));
        // The values hold a space, +, /, = and &, which would alter or split a form if they were
        // sent unescaped.
        qApp->setProperty("token", "T+old/=&1");
        qApp->setProperty("ptkwozxswin", "T+old/=&1");
        qApp->setProperty("refreshToken", "R old&2");
    }

    void TearDown() override
    {
        // qApp outlives the fixture; setting an invalid QVariant removes a dynamic property, so
        // the next test inherits no token.
        for (const char *name : {"token", "ptkwozxswin", "refreshToken"})
            qApp->setProperty(name, QVariant());
    }

    // json is the tail of a route object without its outer braces, such as
    // "status":500,"json":{...}; the method and path are put before it here.
    void answer(const std::string &json)
    {
        ASSERT_TRUE(sim.addRoute(R"({"method":"POST","path":")" + std::string(kPath) + R"(",)" + json + "}"));
    }

    // Sends one refresh and waits until the server has it.
    QJsonObject refreshOnce()
    {
        // Without this the wait below could end on a request of an earlier call.
        sim.clearRequests();
        op.requestRefreshToken();
        QJsonArray requests;
        waitUntil([&] {
            requests = jsonArray(sim.requests(kPath));
            return !requests.isEmpty();
        });
        // An empty object means that the wait ran out with no request seen.
        return requests.isEmpty() ? QJsonObject() : requests.first().toObject();
    }

    testsupport::SchoolSim sim;
    KWOTokenOperater op;
};

TEST_F(TokenOperaterTest, SendsBothTokensAsAnEncodedFormAndStoresTheNewOnes)
{
    answer(R"("json":{"status":1,"body":{"ptoken":"P-new","refreshToken":"Q-new"}})");
    QSignalSpy finished(&op, &KWOTokenOperater::signalRefreshTokenFinished);
    LogCapture log;

    const QJsonObject request = refreshOnce();
    const QString body = request.value("body").toString();
    // "R old&2" becomes R%20old%262, the space as %20 and not as a plus; in the other token + / =
    // & become %2B %2F %3D %26.
    EXPECT_EQ(body, "refreshToken=R%20old%262&token=T%2Bold%2F%3D%261");
    const QJsonObject headers = request.value("headers").toObject();
    EXPECT_EQ(headers.value("content-type").toString(), "application/x-www-form-urlencoded");
    EXPECT_EQ(headers.value("content-length").toString(), QString::number(body.toUtf8().size()));

    // The answer may have come while the server's list was read.
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 5000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(qApp->property("token").toString(), "P-new");
    EXPECT_EQ(qApp->property("ptkwozxswin").toString(), "P-new");
    EXPECT_EQ(qApp->property("refreshToken").toString(), "Q-new");
    // Shows that the capture did record the handler, so the searches below do not pass on an empty
    // log. "old" occurs in both former tokens and covers the two.
    EXPECT_FALSE(log.linesWith("KWOTokenOperater::slotFinished").isEmpty());
    for (const char *secret : {"P-new", "Q-new", "old"})
        EXPECT_TRUE(log.linesWith(secret).isEmpty()) << secret << ": " << qPrintable(log.linesWith(secret).join('\n'));
}

TEST_F(TokenOperaterTest, AnswersWithoutANewTokenLeaveTheSessionAsItWas)
{
    struct Case
    {
        const char *label;
        std::string route;
    };
    // The last case carries well-formed tokens under status 500: the HTTP failure alone must keep
    // them from being stored.
    const Case cases[] = {
        {"error answer", R"("json":{"status":0,"errorCode":401,"errorMessage":"expired"})"},
        {"empty body", R"("json":{"status":1,"body":{}})"},
        {"not json", R"("body":"<html>gateway</html>")"},
        {"server error", R"("status":500,"json":{"body":{"ptoken":"P-bad","refreshToken":"Q-bad"}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the route of the case before, so that this case gets its own answer.
        sim.resetRoutes();
        answer(c.route);
        QSignalSpy finished(&op, &KWOTokenOperater::signalRefreshTokenFinished);
        // The reply has been handled once the manager reports it.
        QSignalSpy done(op.networkManager(), &QNetworkAccessManager::finished);
        refreshOnce();
        EXPECT_TRUE(waitUntil([&] { return done.count() > 0; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(qApp->property("token").toString(), "T+old/=&1");
        EXPECT_EQ(qApp->property("ptkwozxswin").toString(), "T+old/=&1");
        EXPECT_EQ(qApp->property("refreshToken").toString(), "R old&2");
    }
}

TEST_F(TokenOperaterTest, UnknownNetworkErrorReplacesTheManager)
{
    // A QPointer turns null when its object is deleted, which lets the wait below see the deletion
    // without touching freed memory.
    QPointer<QNetworkAccessManager> first = op.networkManager();
    op.slotError(QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(op.networkManager(), first.data());

    op.slotError(QNetworkReply::UnknownNetworkError);
    QNetworkAccessManager *second = op.networkManager();
    ASSERT_NE(second, first.data());
    EXPECT_EQ(second->parent(), &op);
    EXPECT_TRUE(waitUntil(
        [&] {
            // A deletion posted by deleteLater() may stay pending when events are processed
            // outside a running event loop, so it is delivered explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return first.isNull();
        },
        2000))
        << "the old manager is deleted";

    // The next refresh goes through the new manager and still stores its answer.
    answer(R"("json":{"body":{"ptoken":"P2","refreshToken":"Q2"}})");
    // The count on this spy proves that the refresh used the new manager.
    QSignalSpy viaSecond(second, &QNetworkAccessManager::finished);
    QSignalSpy finished(&op, &KWOTokenOperater::signalRefreshTokenFinished);
    op.requestRefreshToken();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    EXPECT_EQ(viaSecond.count(), 1);
    EXPECT_EQ(qApp->property("token").toString(), "P2");
}

TEST(ResumeWatcherTest, AResumeReachesTheRefresh)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    KWOResumeWatcher watcher;
    KWOTokenOperater op;
    op.setRefreshUrl(QUrl(qstr(sim.url(kPath))));
    QObject::connect(&watcher, &KWOResumeWatcher::signalResumed, &op, &KWOTokenOperater::requestRefreshToken);
    qApp->setProperty("refreshToken", "R1");
    qApp->setProperty("token", "T1");
    QSignalSpy finished(&op, &KWOTokenOperater::signalRefreshTokenFinished);
    watcher.notifyResumed();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    // The shipped answer of the local server.
    EXPECT_EQ(qApp->property("token").toString(), "demo-new-token");
    EXPECT_EQ(qApp->property("refreshToken").toString(), "demo-new-refresh-token");
    // No fixture cleans up here. ptkwozxswin is cleared too, though this test never sets it,
    // because a refresh writes it along with token.
    for (const char *name : {"token", "ptkwozxswin", "refreshToken"})
        qApp->setProperty(name, QVariant());
}

} // namespace
