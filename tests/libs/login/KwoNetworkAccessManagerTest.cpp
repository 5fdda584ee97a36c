/*
 * Runs a network manager against a simulated HTTP server and checks what it sends and which of its
 * two signals it raises. A test declares its routes first, attaches signal spies, posts, and then
 * pumps events until the spies have counted enough. An answer arrives as the reply signal with the
 * path and a JSON object, a failure as the error signal with the path and a code. The spies must
 * exist before the posts, since a QSignalSpy records only what is emitted after it was made.
 */
#include "login/KwoNetworkAccessManager.h"
#include "LoginTestEnv.h"
#include "QStringPrinter.h"
#include "QtTestHelpers.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class KwoNetworkAccessManagerTest : public ::testing::Test
{
protected:
    // Declared before the manager and so destroyed after it: the simulated server outlives the
    // object that talks to it.
    LoginTestEnv env;
    KwoNetworkAccessManager manager;
};

TEST_F(KwoNetworkAccessManagerTest, JoinsHostAndApiWithOneSlashAndSendsHeadersAndCompactBody)
{
    ASSERT_TRUE(env.sim().ok());
    ASSERT_TRUE(env.addRoute(QJsonObject{
        {"method", "POST"}, {"path", "/user/auth/key"}, {"json", QJsonObject{{"success", true}, {"data", "k"}}}}));
    QSignalSpy replies(&manager, &KwoNetworkAccessManager::sgnlHttpReply);

    // The slash sits at the end of the host in one case and at the start of the path in the other;
    // both must reach the same route.
    const struct
    {
        QString host;
        QString api;
    } cases[] = {{env.baseUrl() + "/", "user/auth/key"}, {env.baseUrl(), "/user/auth/key"}};
    for (const auto &c : cases) {
        manager.post(c.host, c.api,
                     QJsonObject{{"Content-Type", "application/json"}, {"tav-code", "TAV_TEACHING"}, {"X-Num", 5}},
                     QJsonObject{{"a", 1}, {"b", "two"}});
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return replies.count() == 2; }));
    for (const auto &args : replies) {
        EXPECT_EQ(args.at(0).toString(), "/user/auth/key");
        EXPECT_EQ(args.at(1).toJsonObject().value("data").toString(), "k");
    }

    const QJsonArray sent = env.requests("/user/auth/key");
    ASSERT_EQ(sent.size(), 2);
    for (const QJsonValue &v : sent) {
        const QJsonObject request = v.toObject();
        EXPECT_EQ(request.value("method").toString(), "POST");
        // QJsonObject keeps its keys sorted, so the compact text is predictable and can be
        // compared whole.
        EXPECT_EQ(request.value("body").toString(), R"({"a":1,"b":"two"})");
        const QJsonObject headers = request.value("headers").toObject();
        EXPECT_EQ(headers.value("content-type").toString(), "application/json");
        EXPECT_EQ(headers.value("tav-code").toString(), "TAV_TEACHING");
        // A value that is not a string gives an empty header.
        EXPECT_TRUE(headers.value("x-num").toString().isEmpty());
    }
}

TEST_F(KwoNetworkAccessManagerTest, ReplyThatIsNotAnObjectGivesAnEmptyResult)
{
    ASSERT_TRUE(env.sim().ok());
    // One body is valid JSON but an array, the other is no JSON: both still count as replies, not
    // as errors.
    ASSERT_TRUE(env.addRoute(QJsonObject{{"path", "/arr"}, {"json", QJsonArray{1, 2}}}));
    ASSERT_TRUE(env.addRoute(QJsonObject{{"path", "/text"}, {"body", "not json"}}));
    QSignalSpy replies(&manager, &KwoNetworkAccessManager::sgnlHttpReply);
    manager.post(env.baseUrl(), "/arr", {}, {});
    manager.post(env.baseUrl(), "/text", {}, {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return replies.count() == 2; }));
    for (const auto &args : replies)
        EXPECT_TRUE(args.at(1).toJsonObject().isEmpty()) << args.at(0).toString().toStdString();
}

TEST_F(KwoNetworkAccessManagerTest, NetworkAndHttpErrorsReportTheQtCode)
{
    ASSERT_TRUE(env.sim().ok());
    ASSERT_TRUE(env.addRoute(QJsonObject{{"path", "/broken"}, {"status", 500}, {"json", QJsonObject{}}}));
    QSignalSpy errors(&manager, &KwoNetworkAccessManager::sgnlHttpError);
    QSignalSpy replies(&manager, &KwoNetworkAccessManager::sgnlHttpReply);
    manager.post(env.baseUrl(), "/broken", {}, {});
    manager.post(LoginTestEnv::deadUrl(), "/user/auth/login", {}, {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return errors.count() == 2; }));
    // Keyed by path, because the two failures may arrive in either order.
    QMap<QString, int> codes;
    for (const auto &args : errors)
        codes.insert(args.at(0).toString(), args.at(1).toInt());
    EXPECT_EQ(codes.value("/broken"), int(QNetworkReply::InternalServerError));
    EXPECT_EQ(codes.value("/user/auth/login"), int(QNetworkReply::ConnectionRefusedError));
    EXPECT_EQ(replies.count(), 0);
}

TEST_F(KwoNetworkAccessManagerTest, RequestWithoutAnswerReportsCodeFourOnce)
{
    ASSERT_TRUE(env.sim().ok());
    // The default has to be read before setTimeoutMs replaces it below.
    EXPECT_EQ(manager.timeoutMs(), 20000);
    ASSERT_TRUE(env.addRoute(QJsonObject{{"path", "/slow"}, {"delayMs", 1500}, {"json", QJsonObject{{"ok", 1}}}}));
    manager.setTimeoutMs(200);
    QSignalSpy errors(&manager, &KwoNetworkAccessManager::sgnlHttpError);
    QSignalSpy replies(&manager, &KwoNetworkAccessManager::sgnlHttpReply);
    manager.post(env.baseUrl(), "slow", {}, {});
    ASSERT_TRUE(testsupport::waitForSignal(errors, 5000));
    EXPECT_EQ(errors.at(0).at(0).toString(), "/slow");
    // QNetworkReply::TimeoutError has the value 4; a reply that is merely aborted reports
    // OperationCanceledError, which is 5.
    EXPECT_EQ(errors.at(0).at(1).toInt(), 4);
    // Past the moment the server would have answered: nothing more arrives.
    testsupport::processEventsFor(2000);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(replies.count(), 0);
}

} // namespace
