/*
 * Runs the login client against a simulated server and checks which signal each outcome gives and
 * what was sent. A login is prepared with Param::setLoginParam and started with requestLogin, a
 * code request is started with requestVerificationCode, and the result arrives later as a signal
 * caught by the fixture's spies. HttpAPI is one shared instance, so a changed reply timeout would
 * carry over to later tests unless TearDown restored it. The static extractRyId works on plain
 * bytes and is tested without a server.
 */
#include "login/HttpAPI.h"
#include "LogCapture.h"
#include "LoginTestEnv.h"
#include "login/Param.h"
#include "QStringPrinter.h"
#include "QtTestHelpers.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using testsupport::LogCapture;

using kwologin::HttpAPI;

namespace {

const char kLoginPath[] = "/surrogates/passport/user/login";
const char kCodePath[] = "/surrogates/validate/code/verificationCode";

// The number is expected back digit for digit. A double is exact for all integers only up to 2^53
// = 9007199254740992, so a 19-digit id could be rounded on its way through one.
TEST(HttpAPIExtractRyId, TakesTheDigitsAfterTheKey)
{
    const struct
    {
        const char *reply;
        const char *ryId;
    } cases[] = {
        {R"({"status":1,"body":{"ryId":1234567890123456789}})", "1234567890123456789"},
        {R"({"ryId": "ab"})", ""},                  // no digit before the end
        {R"({"ryId":12)", ""},                      // data ends while collecting
        {R"({"a":1})", ""},                         // no key at all
        {R"({"ryIdx":"n","ryId":42,"z":1})", "42"}, // non-digits are skipped up to the first digit
        {"ryId:7,", ""},                            // a key at the very first byte is not looked at
    };
    // In the "ryIdx" row the key matches as a mere prefix; the scan then runs over the text up to
    // the first digit and returns 42. The 12 row shows that digits count only once something
    // follows them.
    for (const auto &c : cases)
        EXPECT_EQ(HttpAPI::extractRyId(QByteArray(c.reply)), QString::fromLatin1(c.ryId)) << c.reply;
}

TEST(HttpAPIExtractRyId, RepeatedKeysWithoutDigitsAreScannedOnce)
{
    // 8 MiB of keys and no digit after them, then the same with digits that
    // run to the end: a scan that starts over at every key takes hours here.
    const struct
    {
        QByteArray reply;
        const char *ryId;
    } cases[] = {
        {"{" + QByteArray("ryId").repeated(2 * 1024 * 1024), ""},
        {"{" + QByteArray("ryId").repeated(2 * 1024 * 1024) + "123", ""},
        {"{" + QByteArray("ryId").repeated(2 * 1024 * 1024) + "123}", "123"},
    };
    for (const auto &c : cases) {
        // The thread shares the promise and owns a copy of the reply, so if the wait below runs
        // out, the test can end while the scan goes on without touching dead locals. A joined
        // thread would hang the test instead.
        auto result = std::make_shared<std::promise<QString>>();
        std::future<QString> done = result->get_future();
        std::thread([result, reply = c.reply] { result->set_value(HttpAPI::extractRyId(reply)); }).detach();
        // Asserted before get(), which would otherwise block for as long as the scan runs. With
        // 2097152 keys and about 4 MiB left to read on average, starting over at each key would
        // cost some 9 * 10^12 steps.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "still scanning";
        EXPECT_EQ(done.get(), QString::fromLatin1(c.ryId));
    }
}

class HttpAPITest : public ::testing::Test
{
protected:
    void TearDown() override { api->setReplyTimeout(15000); }

    // Answers the login path with rawBody as it stands. The content type says JSON even for bodies
    // that are not, so it is the body that decides how the client reacts.
    bool routeLogin(const QString &rawBody, int delayMs = 0)
    {
        QJsonObject route{
            {"method", "POST"}, {"path", kLoginPath}, {"body", rawBody}, {"contentType", "application/json"}};
        if (delayMs)
            route.insert("delayMs", delayMs);
        return env.addRoute(route);
    }

    // Members are initialised in this order: the environment is up before HttpAPI::instance() is
    // called, and api is set before the spies connect to it.
    LoginTestEnv env;
    HttpAPI *api = HttpAPI::instance();
    QSignalSpy results{api, &HttpAPI::signal_api_login_result};
    QSignalSpy errors{api, &HttpAPI::signal_api_login_result_error};
    QSignalSpy multi{api, &HttpAPI::signal_api_loginMultiErrorMsg};
    QSignalSpy codes{api, &HttpAPI::signal_api_verification_code_result};
};

TEST_F(HttpAPITest, PasswordLoginSendsTheHashedPasswordAndReturnsTheResult)
{
    ASSERT_TRUE(env.sim().ok());
    // The ryId is the largest signed 64-bit number, which comes back rounded if it passes through
    // a double. Of the two businessUserId entries only the first is expected as user_id.
    ASSERT_TRUE(routeLogin(R"({"status":1,"errorCode":0,"body":{"kwoProof":"proof-1","businessUserId":["u-77","u-78"],)"
                           R"("refreshToken":"rt-1","ryId":9223372036854775807}})"));
    Param::setLoginParam(1, "13800000000", "abc12345", "999999");
    LogCapture log;
    api->requestLogin();
    ASSERT_TRUE(testsupport::waitForSignal(results, 5000));
    // The reply is logged, its secrets masked.
    EXPECT_TRUE(log.text().contains("APIReply Login Data:"));
    EXPECT_TRUE(log.text().contains("u-77"));
    EXPECT_FALSE(log.text().contains("proof-1"));
    EXPECT_FALSE(log.text().contains("rt-1"));

    const QJsonObject result = results.at(0).at(0).toJsonObject();
    EXPECT_EQ(result.value("ry_id").toString(), "9223372036854775807");
    EXPECT_EQ(result.value("user_id").toString(), "u-77");
    EXPECT_EQ(result.value("token").toString(), "proof-1");
    EXPECT_EQ(result.value("refreshToken").toString(), "rt-1");
    // Exactly the four keys checked above, so nothing else from the reply reaches the receiver.
    EXPECT_EQ(result.size(), 4);

    const QJsonArray sent = env.requests(kLoginPath);
    ASSERT_EQ(sent.size(), 1);
    // Compared as text, which also fixes the key order and the compact form. The code "999999"
    // given above must not appear in a password login.
    EXPECT_EQ(
        sent.at(0).toObject().value("body").toString(),
        R"({"loginSystem":"ptkwozxswin","loginType":1,"password":"d6b0ab7f1c8ab8f514db9a6d85de160a","username":"13800000000"})");
    EXPECT_EQ(sent.at(0).toObject().value("headers").toObject().value("content-type").toString(), "application/json");
}

TEST_F(HttpAPITest, CodeLoginSendsTheCodeAndNoPassword)
{
    ASSERT_TRUE(env.sim().ok());
    Param::setLoginParam(2, "13900000001", "ignored", "123456");
    api->requestLogin();
    ASSERT_TRUE(testsupport::waitForSignal(results, 5000));
    const QJsonObject body = env.lastBody(kLoginPath);
    EXPECT_EQ(body.value("loginType").toInt(), 2);
    EXPECT_EQ(body.value("validateCode").toString(), "123456");
    EXPECT_FALSE(body.contains("password"));
    EXPECT_EQ(body.value("loginSystem").toString(), "ptkwozxswin");
    EXPECT_EQ(body.value("username").toString(), "13900000001");
}

TEST_F(HttpAPITest, PasswordOutsideLatin1IsHashedWithQuestionMarks)
{
    ASSERT_TRUE(env.sim().ok());
    Param::setLoginParam(1, "13800000000", QStringLiteral("pw密码"), QString());
    api->requestLogin();
    ASSERT_TRUE(testsupport::waitForSignal(results, 5000));
    EXPECT_EQ(env.lastBody(kLoginPath).value("password").toString(), "537440043416702f82343532ef14976d");
}

TEST_F(HttpAPITest, RefusalsAndUnreadableRepliesGiveTheRightSignal)
{
    ASSERT_TRUE(env.sim().ok());
    const struct
    {
        const char *reply;
        bool multiError;
    } cases[] = {
        {R"({"status":0,"errorCode":1016,"errorMessage":"账号已在别处登录"})", true},
        {R"({"status":0,"errorCode":11040,"errorMessage":"m2"})", true},
        {R"({"status":0,"errorCode":"1002","errorMessage":"as text"})", false}, // a string reads as 0
        {R"({"status":0,"errorCode":2001,"errorMessage":"other"})", false},
        {"<html>bad gateway</html>", false},
    };
    Param::setLoginParam(1, "13800000000", "abc12345", QString());
    for (const auto &c : cases) {
        // The wait below looks at the sum of both counts, so a signal left over from the previous
        // row would end it too early.
        results.clear();
        multi.clear();
        // A route added later takes over from the earlier one for the same path, so each row gets
        // its own reply.
        ASSERT_TRUE(routeLogin(QString::fromUtf8(c.reply)));
        api->requestLogin();
        ASSERT_TRUE(testsupport::waitUntil([&] { return results.count() + multi.count() > 0; })) << c.reply;
        if (c.multiError) {
            ASSERT_EQ(multi.count(), 1) << c.reply;
            EXPECT_EQ(multi.at(0).at(0).toString(),
                      QJsonDocument::fromJson(c.reply).object().value("errorMessage").toString());
            EXPECT_EQ(results.count(), 0);
        } else {
            ASSERT_EQ(results.count(), 1) << c.reply;
            EXPECT_TRUE(results.at(0).at(0).toJsonObject().isEmpty()) << c.reply;
        }
    }
    // This spy is not cleared in the loop, so the check covers all rows: a refusal or an
    // unreadable reply is not a network error.
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(HttpAPITest, EmptyReplyWithoutNetworkErrorIsAFailedLogin)
{
    ASSERT_TRUE(env.sim().ok());
    ASSERT_TRUE(routeLogin(QString()));
    Param::setLoginParam(1, "13800000000", "abc12345", QString());
    api->requestLogin();
    ASSERT_TRUE(testsupport::waitForSignal(results, 5000));
    EXPECT_TRUE(results.at(0).at(0).toJsonObject().isEmpty());
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(HttpAPITest, UnreachableServerReportsTheNetworkErrorOnly)
{
    env.sim().stop();
    Param::setLoginParam(1, "13800000000", "abc12345", QString());
    api->requestLogin();
    ASSERT_TRUE(testsupport::waitForSignal(errors, 5000));
    EXPECT_EQ(errors.at(0).at(0).toInt(), int(QNetworkReply::ConnectionRefusedError));
    // Leaves time for a second signal to show up, such as an empty login result following the
    // error.
    testsupport::processEventsFor(300);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(HttpAPITest, LoginTimeOutReportsMinusOneThenTheCancellation)
{
    ASSERT_TRUE(env.sim().ok());
    EXPECT_EQ(api->replyTimeoutMs(), 15000);
    ASSERT_TRUE(routeLogin(R"({"status":1,"body":{}})", 3000));
    api->setReplyTimeout(200);
    Param::setLoginParam(1, "13800000000", "abc12345", QString());
    api->requestLogin();
    // One time-out gives two signals: -1 from the watchdog itself, then the cancellation error
    // from the reply it aborts. Waiting for the first alone would miss the second.
    ASSERT_TRUE(testsupport::waitUntil([&] { return errors.count() == 2; }, 5000));
    EXPECT_EQ(errors.at(0).at(0).toInt(), -1);
    EXPECT_EQ(errors.at(1).at(0).toInt(), int(QNetworkReply::OperationCanceledError));
    EXPECT_EQ(results.count(), 0);
}

TEST_F(HttpAPITest, ManagerReplacedWhileALoginRunsLivesUntilThatLoginHasEnded)
{
    ASSERT_TRUE(env.sim().ok());
    // The login is never answered while the test runs: its own bound ends it.
    ASSERT_TRUE(routeLogin(R"({"status":1,"body":{}})", 60000));
    const int usualTimeoutMs = api->replyTimeoutMs();
    // The bound is taken when a request starts, so 300 ms applies to this login alone, even though
    // the usual value is put back while it is still running.
    api->setReplyTimeout(300);
    Param::setLoginParam(1, "13800000000", "abc12345", QString());
    api->requestLogin();
    // The code request below keeps the usual bound: its answer, however slow
    // the run, is what it reports.
    api->setReplyTimeout(usualTimeoutMs);
    // A QPointer turns null when its object is deleted, which lets the test see the moment the
    // first manager goes without touching freed memory.
    QPointer<QNetworkAccessManager> first = api->networkManager();
    // The network is reported gone: the next request gets a new manager,
    // while the login above still runs on the first one.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    first->setNetworkAccessible(QNetworkAccessManager::NotAccessible);
    QT_WARNING_POP
    api->requestVerificationCode("13800000000");
    EXPECT_NE(api->networkManager(), first.data());
    EXPECT_TRUE(first) << "deleted under a reply that still uses it";
    // The login's watchdog aborts its reply on the first manager.
    ASSERT_TRUE(testsupport::waitUntil([&] { return errors.count() == 2; }, 5000));
    EXPECT_EQ(errors.at(0).at(0).toInt(), -1);
    EXPECT_EQ(errors.at(1).at(0).toInt(), int(QNetworkReply::OperationCanceledError));
    ASSERT_TRUE(testsupport::waitUntil([&] { return codes.count() == 1; }, 5000));
    EXPECT_TRUE(codes.at(0).at(0).toBool());
    // Then the first manager goes.
    EXPECT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }, 5000));
}

TEST_F(HttpAPITest, VerificationCodeRequestAndItsOutcomes)
{
    ASSERT_TRUE(env.sim().ok());
    api->requestVerificationCode("13800000000");
    ASSERT_TRUE(testsupport::waitForSignal(codes, 5000));
    EXPECT_TRUE(codes.at(0).at(0).toBool());
    EXPECT_EQ(codes.at(0).at(1).toInt(), 0);

    const QJsonObject request = env.requests(kCodePath).at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), "POST");
    // The parameters travel in the query string; the body stays empty in spite of the form content
    // type.
    EXPECT_EQ(request.value("rawQuery").toString(), "telephone=13800000000&businessType=login");
    EXPECT_EQ(request.value("body").toString(), "");
    EXPECT_EQ(request.value("headers").toObject().value("content-type").toString(),
              "application/x-www-form-urlencoded");

    // Only the time-out's row waits a short while: the others' answers may
    // take longer than that on a busy machine.
    const int usualTimeout = api->replyTimeoutMs();
    // code is the signal's second argument: the server's own errorCode where there is one (1001),
    // 1 for a body that is not JSON, and 0 for an empty body or a time-out.
    const struct
    {
        QJsonObject route;
        int code;
        int timeoutMs;
    } failures[] = {
        {QJsonObject{{"json", QJsonObject{{"status", 0}, {"errorCode", 1001}, {"errorMessage", "未注册"}}}}, 1001,
         usualTimeout},
        {QJsonObject{{"body", "oops"}}, 1, usualTimeout},
        {QJsonObject{{"body", ""}}, 0, usualTimeout},
        {QJsonObject{{"json", QJsonObject{{"status", 1}}}, {"delayMs", 3000}}, 0, 200}, // time-out
    };
    for (const auto &f : failures) {
        api->setReplyTimeout(f.timeoutMs);
        codes.clear();
        // The rows are const and hold only what differs, so method and path are added to a copy.
        QJsonObject route = f.route;
        route.insert("method", "POST");
        route.insert("path", kCodePath);
        ASSERT_TRUE(env.addRoute(route));
        api->requestVerificationCode("13800000000");
        ASSERT_TRUE(testsupport::waitForSignal(codes, 5000));
        EXPECT_FALSE(codes.at(0).at(0).toBool());
        EXPECT_EQ(codes.at(0).at(1).toInt(), f.code);
    }
}

TEST_F(HttpAPITest, OversizedRepliesAreCutOffAsFailuresAndLogsStayShort)
{
    ASSERT_TRUE(env.sim().ok());
    Param::setLoginParam(1, "13800000000", "abc12345", QString());
    // With 8 * 1024 repeats the reply unpacks to 8 MiB, with 512 to 512 KiB; the client's bound
    // lies between the two. A run of one letter packs down to a few KiB, so a limit on the
    // compressed size would hardly notice it.
    const QString block = QString(1024, QLatin1Char('x'));
    const struct
    {
        const char *path;
        int repeat; // times 1 KiB; the server sends it gzip-compressed
        bool cutOff;
    } cases[] = {
        {kLoginPath, 8 * 1024, true},
        {kCodePath, 8 * 1024, true},
        {kLoginPath, 512, false}, // under the bound: read, but only its head is logged
        {kCodePath, 512, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x%2").arg(c.path).arg(c.repeat).toStdString());
        results.clear();
        errors.clear();
        codes.clear();
        ASSERT_TRUE(
            env.addRoute(QJsonObject{{"method", "POST"}, {"path", c.path}, {"body", block}, {"repeat", c.repeat}}));
        LogCapture log;
        // Wrapped in QLatin1String so that the text is compared and not the two pointers.
        const bool login = QLatin1String(c.path) == QLatin1String(kLoginPath);
        if (login) {
            api->requestLogin();
            ASSERT_TRUE(testsupport::waitUntil([&] { return results.count() + errors.count() > 0; }, 60000));
            if (c.cutOff) {
                ASSERT_EQ(errors.count(), 1);
                EXPECT_EQ(errors.at(0).at(0).toInt(), int(QNetworkReply::OperationCanceledError));
            } else {
                ASSERT_EQ(results.count(), 1);
                EXPECT_TRUE(results.at(0).at(0).toJsonObject().isEmpty());
            }
        } else {
            api->requestVerificationCode("13800000000");
            ASSERT_TRUE(testsupport::waitForSignal(codes, 60000));
            EXPECT_FALSE(codes.at(0).at(0).toBool());
            // A reply cut off reports 0, like a time-out. The 512 KiB one is read to its end, is
            // not JSON and reports 1.
            EXPECT_EQ(codes.at(0).at(1).toInt(), c.cutOff ? 0 : 1);
        }
        // Gives a second signal time to arrive before the sum is checked: cutting a reply off must
        // not report both the abort and a result.
        testsupport::processEventsFor(200);
        EXPECT_EQ(results.count() + errors.count() + codes.count(), 1) << "one outcome only";
        // The limit of 16 KiB is far below even the smaller reply, so logging a whole body fails
        // here.
        EXPECT_LT(log.text().size(), 16 * 1024);
    }
}

} // namespace
