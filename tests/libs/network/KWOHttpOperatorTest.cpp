/*
 * Runs a KWOHttpOperator against a school server simulated on this machine and checks what callers
 * hear through its signals. A test registers canned routes, attaches signal spies, issues requests
 * and then waits in the event loop, because the answers come asynchronously. What was really sent
 * is read back from the server's own record. The operator takes its host from a version.ini
 * written to a temporary folder. Further tests cover the bounds and the awkward moments: reply
 * size, time-outs and aborts, log length, a replaced network manager, and a listener that holds
 * the event loop.
 */
#include "network/KWOHttpOperator.h"

#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Exactly this Content-Type makes post() send its parameters as a JSON object. With no header, or
// with a charset added to the value, the body goes out as a form instead.
const QJsonObject kJsonHeader{{"Content-Type", "application/json"}};

// Gives each test its own server, folder and operator, so routes, recorded requests and request
// ids never carry over from one test to the next.
class KWOHttpOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with op still null.
        ASSERT_TRUE(sim.ok());
        // cloudHost without its trailing "/": the operator adds it.
        std::string host = sim.baseUrl();
        host.pop_back();
        const std::string ini = dir.write("version.ini", "[Host]\ncloudHost=" + host + "\n");
        op = std::make_unique<KWOHttpOperator>(nullptr, qstr(ini));
    }

    // The assertion returns from this helper only: after a rejected route the test is marked as
    // failed but goes on with its next line.
    void route(const std::string &json) { ASSERT_TRUE(sim.addRoute(json)); }

    // The requests the server recorded for path, once there are count of them.
    QJsonArray recorded(const std::string &path, int count = 1)
    {
        // A wait that runs out is not reported here: the last list read is returned, perhaps
        // shorter than count. Reading at(0) of an empty QJsonArray gives an undefined value, so a
        // caller's comparisons then fail instead of crashing.
        QJsonArray requests;
        waitUntil([&] {
            requests = jsonArray(sim.requests(path));
            return requests.size() >= count;
        });
        return requests;
    }

    testsupport::SchoolSim sim;
    testsupport::TempDir dir;
    // Declared last and so destroyed first: the operator goes while the server and the folder with
    // its ini file still exist.
    std::unique_ptr<KWOHttpOperator> op;
};

TEST_F(KWOHttpOperatorTest, RequestIdsAreSharedByPostAndGetAndComeBackAsReplayId)
{
    route(R"({"method":"POST","path":"/api/one","json":{"success":true,"replayId":"from server"}})");
    route(R"({"method":"GET","path":"/api/two","json":{"success":true}})");
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);

    // baseHost() has the trailing slash again that SetUp cut from the ini value.
    EXPECT_EQ(op->baseHost(), qstr(sim.baseUrl()));
    EXPECT_EQ(op->post(kJsonHeader, {}, "api/one", {}), 1);
    EXPECT_EQ(op->get({}, {}, "api/two", {}), 2);
    EXPECT_EQ(op->post(kJsonHeader, {}, "api/one", {}), 3);
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 3; }));

    // The three answers may arrive in any order, so they are matched by id and not by position in
    // the spy.
    QMap<int, QString> pathById;
    for (const QList<QVariant> &signal : finished) {
        const QJsonObject reply = signal.at(1).toJsonObject();
        ASSERT_TRUE(reply.value("replayId").isDouble()) << "the server's own replayId is replaced";
        pathById.insert(reply.value("replayId").toInt(), signal.at(0).toString());
        EXPECT_EQ(reply.value("success"), QJsonValue(true));
    }
    EXPECT_EQ(pathById.value(1), "/api/one");
    EXPECT_EQ(pathById.value(2), "/api/two");
    EXPECT_EQ(pathById.value(3), "/api/one");
}

TEST_F(KWOHttpOperatorTest, FinishCarriesTheDecodedPathAndTheWholeUrl)
{
    route(R"({"path":"/api/中文","json":{"ok":1}})");
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    // An explicit host without a trailing "/" gets one.
    std::string host = sim.baseUrl();
    host.pop_back();

    op->post(kJsonHeader, {}, "api/%E4%B8%AD%E6%96%87", qstr(host));
    ASSERT_TRUE(testsupport::waitForSignal(finished, 10000));
    EXPECT_EQ(finished.at(0).at(0).toString(), QString::fromUtf8("/api/中文"));
    // Compared as QUrl and not as text, so it does not matter whether the signal spells the path
    // percent-encoded or decoded.
    EXPECT_EQ(QUrl(finished.at(0).at(2).toString()), QUrl(qstr(sim.url("/api/%E4%B8%AD%E6%96%87"))));
    EXPECT_EQ(finished.at(0).at(1).toJsonObject().value("ok").toInt(), 1);
}

// Three outcomes are told apart, all with HTTP status 200. Text that is not JSON is wrapped in an
// object whose "success" is the string "true", not a boolean. A filled array finishes with an
// object that holds nothing but the replayId. An empty object or array does not finish at all.
TEST_F(KWOHttpOperatorTest, RepliesThatAreNotAJsonObject)
{
    struct Case
    {
        const char *name;
        const char *route; // answer of /api/reply
        bool signalled;
        QJsonObject expected; // without "replayId"
    };
    const Case cases[] = {
        {"plain word", R"({"path":"/api/reply","body":"hello"})", true,
         QJsonObject{{"data", "hello"}, {"message", "no json format"}, {"success", "true"}}},
        {"empty body", R"({"path":"/api/reply","body":""})", true,
         QJsonObject{{"data", ""}, {"message", "no json format"}, {"success", "true"}}},
        {"top-level array", R"({"path":"/api/reply","body":"[1,2]","contentType":"application/json"})", true,
         QJsonObject{}},
        // Nothing to hand on: reported as a failed request to its owner
        // only, by the request id.
        {"empty object", R"({"path":"/api/reply","body":"{}","contentType":"application/json"})", false, {}},
        {"empty array", R"({"path":"/api/reply","body":"[]","contentType":"application/json"})", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One server and one operator serve all the cases. The old route has to go before the same
        // path gets its next answer; the spies are created anew in each round and so count from
        // zero, while the request ids keep rising.
        ASSERT_TRUE(sim.resetRoutes());
        ASSERT_TRUE(sim.clearRequests());
        route(c.route);
        QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
        QSignalSpy error(op.get(), &KWOHttpOperator::sglHttpRequestError);
        QSignalSpy failed(op.get(), &KWOHttpOperator::sglHttpRequestFailed);
        const int id = op->post(kJsonHeader, {}, "api/reply", {});
        if (c.signalled) {
            ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
            QJsonObject expected = c.expected;
            // The id is known only after the call, so it is added to the expected object here and
            // not in the table.
            expected.insert("replayId", id);
            EXPECT_EQ(finished.at(0).at(1).toJsonObject(), expected);
            EXPECT_TRUE(failed.isEmpty());
        } else {
            ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
            EXPECT_EQ(failed.at(0).at(0).toInt(), id);
            EXPECT_EQ(failed.at(0).at(1).toString(), "/api/reply");
            EXPECT_EQ(failed.at(0).at(2).toInt(), 200);
            // Once: no finish comes after it, and the other listeners of the
            // shared operator hear nothing.
            EXPECT_FALSE(waitUntil([&] { return !finished.isEmpty() || failed.size() > 1; }, 300));
        }
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(KWOHttpOperatorTest, HttpErrorsCarryTheStatusAndARefusedConnectionZero)
{
    route(R"({"path":"/api/broken","status":500,"json":{"success":false}})");
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    QSignalSpy failed(op.get(), &KWOHttpOperator::sglHttpRequestError);
    QSignalSpy failedWithId(op.get(), &KWOHttpOperator::sglHttpRequestFailed);
    QSignalSpy networkErrors(op.get(), &KWOHttpOperator::sglHttpRequestNetworkError);

    const int missing = op->post(kJsonHeader, {}, "api/missing", {});
    ASSERT_TRUE(testsupport::waitForSignal(failed, 10000));
    // There is no second wait: the signal with the id must have come by the time the wait for the
    // one without it is over.
    ASSERT_EQ(failedWithId.size(), 1);
    EXPECT_EQ(failedWithId.at(0).at(0).toInt(), missing);
    EXPECT_EQ(failedWithId.at(0).at(2).toInt(), 404);
    EXPECT_EQ(failed.at(0).at(0).toString(), "/api/missing");
    EXPECT_EQ(failed.at(0).at(1).toInt(), 404);
    EXPECT_EQ(failed.at(0).at(2).toString(), qstr(sim.url("/api/missing")));

    op->get({}, {}, "api/broken", {});
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 2; }));
    EXPECT_EQ(failed.at(1).at(1).toInt(), 500);

    // Stopped only after the 404 and the 500 have been answered. From here nothing listens on the
    // port, so the connection is refused and there is no HTTP status to report, which the signal
    // shows as 0.
    sim.stop();
    op->post(kJsonHeader, {}, "api/refused", {});
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 3; }));
    EXPECT_EQ(failed.at(2).at(0).toString(), "/api/refused");
    EXPECT_EQ(failed.at(2).at(1).toInt(), 0);
    EXPECT_TRUE(finished.isEmpty());
    // Only the request without an HTTP answer tells its network error.
    ASSERT_EQ(networkErrors.size(), 1);
    // The network error names the same whole address as the error signal of that request, so a
    // listener can match the two.
    EXPECT_EQ(networkErrors.at(0).at(0).toString(), failed.at(2).at(2).toString());
    EXPECT_EQ(networkErrors.at(0).at(1).toInt(), int(QNetworkReply::ConnectionRefusedError));
}

// Does not use the fixture, whose server is built with default options: this one has to be given
// the folder it serves when it is constructed.
TEST(KWOHttpOperatorBoundTest, AReplyOverSixteenMegabytesFailsAndOneAtTheBoundArrives)
{
    testsupport::TempDir dir;
    const std::string files = dir.path() + "/files";
    // The text around the letters takes 11 bytes: 9 for {"data":" and 2 for "}. With 16777216 - 11
    // = 16777205 letters the file is exactly 16 MB, 16777216 bytes. The trailing space in
    // over.json makes it 16777217 and is still valid JSON, so only the size can make that reply
    // fail.
    const std::string atBound = "{\"data\":\"" + std::string((16 << 20) - 11, 'a') + "\"}";
    dir.write("files/bound.json", atBound);
    dir.write("files/over.json", atBound + " ");
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options({}, files));
    ASSERT_TRUE(sim.ok());
    std::string host = sim.baseUrl();
    host.pop_back();
    const std::string ini = dir.write("version.ini", "[Host]\ncloudHost=" + host + "\n");
    KWOHttpOperator op(nullptr, qstr(ini));
    QSignalSpy finished(&op, &KWOHttpOperator::sglHttpRequestFinish);
    QSignalSpy failed(&op, &KWOHttpOperator::sglHttpRequestError);

    // The oversized reply goes first, so the second request also shows that the operator still
    // works after refusing one. The failure count must then stay at 1.
    op.get({}, {}, "files/over.json", {});
    ASSERT_TRUE(testsupport::waitForSignal(failed, 20000));
    EXPECT_EQ(failed.at(0).at(0).toString(), "/files/over.json");
    op.get({}, {}, "files/bound.json", {});
    ASSERT_TRUE(testsupport::waitForSignal(finished, 20000));
    EXPECT_EQ(finished.at(0).at(1).toJsonObject().value("data").toString().size(), (16 << 20) - 11);
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(KWOHttpOperatorTest, UrlIsThePrefixFollowedByThePathAsGiven)
{
    QSignalSpy failed(op.get(), &KWOHttpOperator::sglHttpRequestError);
    // A path with its own leading "/" after the host's "/": nothing is removed.
    op->post(kJsonHeader, {}, "/api/double", {});
    ASSERT_TRUE(testsupport::waitForSignal(failed, 10000));
    // The base address ends with "/" and the path starts with one, so both stand in the result. No
    // route is registered, hence the request is expected to end in the error signal.
    EXPECT_EQ(failed.at(0).at(0).toString(), "//api/double");
    EXPECT_EQ(failed.at(0).at(2).toString(), qstr(sim.baseUrl() + "/api/double"));

    // No cloudHost and no host: the bare path, which cannot be fetched.
    KWOHttpOperator bare(nullptr, qstr(dir.file("missing.ini")));
    EXPECT_TRUE(bare.baseHost().isEmpty());
    QSignalSpy bareFailed(&bare, &KWOHttpOperator::sglHttpRequestError);
    // The id is 1 again although the fixture's operator has already sent a request: each operator
    // counts its own.
    EXPECT_EQ(bare.get({}, {}, "api/bare", {}), 1);
    ASSERT_TRUE(testsupport::waitForSignal(bareFailed, 10000));
    EXPECT_EQ(bareFailed.at(0).at(0).toString(), "api/bare");
    EXPECT_EQ(bareFailed.at(0).at(1).toInt(), 0);
}

TEST_F(KWOHttpOperatorTest, TimeOutIsReportedAndTheLateReplyStillArrives)
{
    // The answer takes 1500 ms against a time-out of 200 ms, so the time-out is certain to come
    // first. It only informs the caller: the request stays open and its answer is delivered later
    // under the same id.
    route(R"({"path":"/api/slow","delayMs":1500,"json":{"late":true}})");
    op->setTimeoutMs(200);
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    QSignalSpy timedOut(op.get(), &KWOHttpOperator::sglhttptimeout);
    QSignalSpy timedOutWithId(op.get(), &KWOHttpOperator::sglHttpRequestTimedOut);

    const int id = op->get({}, QJsonObject{{"q", "1"}}, "api/slow", {});
    ASSERT_TRUE(testsupport::waitForSignal(timedOut, 5000));
    // The time-out signals carry the path as the caller passed it, without a leading slash or the
    // query, while the finish and error signals carry the path of the final address, such as
    // "/api/slow".
    EXPECT_EQ(timedOut.at(0).at(0).toString(), "api/slow");
    ASSERT_EQ(timedOutWithId.size(), 1);
    EXPECT_EQ(timedOutWithId.at(0).at(0).toInt(), id);
    EXPECT_EQ(timedOutWithId.at(0).at(1).toString(), "api/slow");
    EXPECT_TRUE(finished.isEmpty());

    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished.at(0).at(1).toJsonObject().value("replayId").toInt(), id);
    EXPECT_EQ(finished.at(0).at(1).toJsonObject().value("late"), QJsonValue(true));
    EXPECT_EQ(timedOut.size(), 1) << "the timer fires once";
}

// Qt opens at most six connections to one host: six silent requests must not
// hold them for ever.
TEST_F(KWOHttpOperatorTest, TimedOutRequestsAreAbortedLaterAndFreeTheirConnections)
{
    // Two minutes is far longer than any wait below, so the quick request can only get through
    // when the silent ones are aborted and not because they were answered.
    route(R"({"path":"/api/silent","delayMs":120000,"json":{"late":true}})");
    route(R"({"path":"/api/quick","json":{"ok":true}})");
    op->setTimeoutMs(200);
    // With 200 ms until the time-out and 300 ms more until the abort, a silent request gives up
    // its connection after about half a second.
    op->setAbortAfterTimeOutMs(300);
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    QSignalSpy failed(op.get(), &KWOHttpOperator::sglHttpRequestError);
    QSignalSpy timedOut(op.get(), &KWOHttpOperator::sglhttptimeout);

    for (int i = 0; i < 6; ++i)
        op->get({}, QJsonObject{{"i", i}}, "api/silent", {});
    // All six time-outs must be in before the limit is raised for the quick request, so that the
    // raised value cannot blur which requests were meant to time out.
    ASSERT_TRUE(waitUntil([&] { return timedOut.size() == 6; }, 10000));
    // The next call waits for a connection; it has all the time it needs.
    op->setTimeoutMs(60000);
    op->post(kJsonHeader, {}, "api/quick", {});
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 6 && finished.size() == 1; }, 30000))
        << failed.size() << " " << finished.size();
    EXPECT_EQ(finished.at(0).at(0).toString(), "/api/quick");
    for (const QList<QVariant> &signal : failed) {
        EXPECT_EQ(signal.at(0).toString(), "/api/silent");
        EXPECT_EQ(signal.at(1).toInt(), 0) << "no HTTP status arrived";
    }
    // Neither the aborts nor the quick request, which had to wait for a connection, may add
    // another time-out.
    EXPECT_EQ(timedOut.size(), 6);
}

TEST_F(KWOHttpOperatorTest, FormPostHasNoTimer)
{
    // The answer takes eight times the time-out, so a timer on this request would fire long before
    // it. The empty header given to post() is what makes this a form.
    route(R"({"path":"/api/slowform","delayMs":800,"json":{"ok":true}})");
    op->setTimeoutMs(100);
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    QSignalSpy timedOut(op.get(), &KWOHttpOperator::sglhttptimeout);

    op->post({}, QJsonObject{{"a", "1"}}, "api/slowform", {});
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(timedOut.isEmpty());
}

TEST_F(KWOHttpOperatorTest, RequestsInFlightOnAReplacedManagerStillEndWithTheirSignal)
{
    // The delays keep these three requests unanswered while the manager is replaced. They cover a
    // JSON post, a form post and a get that fails, so each way of ending is seen on the old
    // manager.
    route(R"({"method":"POST","path":"/api/slowjson","delayMs":400,"json":{"n":1}})");
    route(R"({"method":"POST","path":"/api/slowform","delayMs":400,"json":{"n":2}})");
    route(R"({"method":"GET","path":"/api/slowfail","delayMs":400,"status":500,"json":{"n":3}})");
    route(R"({"method":"GET","path":"/api/next","json":{"n":4}})");
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    QSignalSpy failed(op.get(), &KWOHttpOperator::sglHttpRequestError);

    op->post(kJsonHeader, {}, "api/slowjson", {});
    op->post({}, QJsonObject{{"a", "1"}}, "api/slowform", {}); // a form POST has no timer of its own
    op->get({}, {}, "api/slowfail", {});
    // The operator's network managers are its child objects, which lets the test reach the current
    // one and count them again at the end.
    const QList<QNetworkAccessManager *> managers = op->findChildren<QNetworkAccessManager *>();
    ASSERT_EQ(managers.size(), 1);
    // A QPointer turns null when its object is destroyed. That is how the test sees the old
    // manager go without touching freed memory.
    QPointer<QNetworkAccessManager> first = managers.first();
    // The network goes away (error 99 from here on): the next request runs on
    // a new manager while the three above are still under way.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    first->setNetworkAccessible(QNetworkAccessManager::NotAccessible);
    QT_WARNING_POP
    op->get({}, {}, "api/next", {});
    EXPECT_TRUE(first) << "the replaced manager lives while its replies do";

    ASSERT_TRUE(waitUntil([&] { return finished.size() == 3 && failed.size() == 1; }, 10000))
        << finished.size() << " " << failed.size();
    QStringList paths;
    for (const QList<QVariant> &signal : finished)
        paths << signal.at(0).toString();
    // Sorted because the two delayed posts have the same delay and may finish in either order.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/api/next", "/api/slowform", "/api/slowjson"}));
    EXPECT_EQ(failed.at(0).at(0).toString(), "/api/slowfail");
    EXPECT_EQ(failed.at(0).at(1).toInt(), 500);
    // Once its last reply is over, the replaced manager goes.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(op->findChildren<QNetworkAccessManager *>().size(), 1);
}

TEST_F(KWOHttpOperatorTest, CommonHeadersAndParamsAreMergedAndWin)
{
    route(R"({"method":"POST","path":"/api/merge","json":{"ok":true}})");
    // The same key is given in the common set and in the request, once for the headers and once
    // for the parameters, and the common value must replace the request's own.
    op->setCommonHeader(QJsonObject{{"X-Both", "common"}, {"X-Common", "c"}});
    op->setCommonParam(QJsonObject{{"shared", "common"}, {"extra", true}});
    QJsonObject header = kJsonHeader;
    header.insert("X-Both", "request");
    header.insert("X-Num", 42);

    op->post(header, QJsonObject{{"a", "1"}, {"shared", "request"}}, "api/merge", {});
    const QJsonObject request = recorded("/api/merge").at(0).toObject();
    const QJsonObject headers = request.value("headers").toObject();
    // The server records header names in lower case, so they are looked up that way. A header
    // value is always text, so 42 arrives as "42", while the boolean in the JSON body below keeps
    // its type.
    EXPECT_EQ(headers.value("x-both").toString(), "common");
    EXPECT_EQ(headers.value("x-common").toString(), "c");
    EXPECT_EQ(headers.value("x-num").toString(), "42");
    EXPECT_EQ(headers.value("content-type").toString(), "application/json");
    EXPECT_EQ(jsonObject(request.value("body").toString().toStdString()),
              (QJsonObject{{"a", "1"}, {"shared", "common"}, {"extra", true}}));
}

TEST_F(KWOHttpOperatorTest, QueryAndFormBodyArePercentEncoded)
{
    route(R"({"path":"/api/query","json":{"ok":true}})");
    route(R"({"method":"POST","path":"/api/form","json":{"ok":true}})");
    op->setCommonParam(QJsonObject{{"common", "c"}});
    const QJsonObject params{{"b", "x y&z=1"},
                             {"a", QString::fromUtf8("中")},
                             {"n", 42},
                             {"f", 3.5},
                             {"t", true},
                             {"arr", QJsonArray{1, "x"}},
                             {"obj", QJsonObject{{"k", "v"}}}};
    // The common parameter is sorted in with the others and not appended. Arrays and objects are
    // written as compact JSON and then encoded: [1,"x"] becomes %5B1%2C%22x%22%5D. The same text
    // is expected as the query of a get and as the body of a form post.
    const char *expected = "a=%E4%B8%AD&arr=%5B1%2C%22x%22%5D&b=x%20y%26z%3D1&common=c&f=3.5&n=42"
                           "&obj=%7B%22k%22%3A%22v%22%7D&t=true";

    op->get({}, params, "api/query", {});
    const QJsonObject get = recorded("/api/query").at(0).toObject();
    EXPECT_EQ(get.value("rawQuery").toString(), expected);
    // The server's decoded view shows that the "&" and "=" inside a value did not split it into
    // further parameters.
    EXPECT_EQ(get.value("query").toObject().value("b").toString(), "x y&z=1");
    EXPECT_EQ(get.value("query").toObject().value("a").toString(), QString::fromUtf8("中"));

    // A Content-Type with a parameter is not exactly "application/json":
    // the body goes as a form.
    op->post(QJsonObject{{"Content-Type", "application/json; charset=utf-8"}}, params, "api/form", {});
    const QJsonObject form = recorded("/api/form").at(0).toObject();
    EXPECT_EQ(form.value("body").toString(), expected);
}

TEST_F(KWOHttpOperatorTest, SecretsStayOutOfTheLog)
{
    route(R"({"method":"*","path":"/api/secret","json":{"token":"reply-SECRET","ok":true}})");
    // A Qt message handler is a plain function pointer, so the lambda cannot capture anything and
    // has to write to statics. They outlive a single run of the test, which is why the list is
    // cleared first. The mutex is there because messages may come from other threads.
    static QMutex mutex;
    static QStringList lines;
    {
        QMutexLocker lock(&mutex);
        lines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) {
            QMutexLocker lock(&mutex);
            lines << m;
        });
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    // Every hidden value contains the word SECRET, so one search of the log covers the common
    // header, the request header, the body with its nested list, the query and the reply.
    op->setCommonHeader(QJsonObject{{"ptkwozxswin", "common-SECRET"}});
    QJsonObject header = kJsonHeader;
    header.insert("token", "header-SECRET");
    op->post(header,
             QJsonObject{{"password", "body-SECRET"},
                         {"name", "visible"},
                         {"reportReason", "typed-SECRET"},
                         {"evaluationList", QJsonArray{QJsonObject{{"evaluationContent", "typed-SECRET"}}}}},
             "api/secret", {});
    op->get({}, QJsonObject{{"token", "query-SECRET"}}, "api/secret", {});
    const bool done = waitUntil([&] { return finished.size() == 2; });
    // The handler is put back before the result is asserted: a failed ASSERT_TRUE leaves the test
    // at once and would otherwise keep this handler installed for the tests that follow.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(done);

    QMutexLocker lock(&mutex);
    const QString log = lines.join('\n');
    EXPECT_FALSE(log.contains("SECRET")) << log.toStdString();
    EXPECT_TRUE(log.contains("visible")) << "the log still tells what was sent";
    // The server did get the secrets.
    const QJsonArray requests = jsonArray(sim.requests("/api/secret"));
    ASSERT_EQ(requests.size(), 2);
    for (const QJsonValue &r : requests) {
        if (r.toObject().value("method") == QJsonValue("POST"))
            EXPECT_EQ(r.toObject().value("headers").toObject().value("token").toString(), "header-SECRET");
        else
            EXPECT_EQ(r.toObject().value("query").toObject().value("token").toString(), "query-SECRET");
    }
}

// A large request or reply body goes whole to the server and to the caller,
// and only its first 2 KB (masked) to the log.
TEST_F(KWOHttpOperatorTest, TheLogHoldsTheFirstTwoKilobytesOfABody)
{
    const QString big(200 * 1024, QLatin1Char('x'));
    // The token in the reply and the one in the post show that secrets are masked in bodies that
    // are also cut.
    route(R"({"method":"*","path":"/api/big","json":{"ok":true,"token":"reply-SECRET","blob":")" + big.toStdString()
          + R"("}})");
    QSignalSpy finished(op.get(), &KWOHttpOperator::sglHttpRequestFinish);
    testsupport::LogCapture log;
    op->post(kJsonHeader, QJsonObject{{"token", "body-SECRET"}, {"logId", big}}, "api/big", {});
    // An address stays within what servers take.
    op->get({}, QJsonObject{{"logId", QString(6 * 1024, QLatin1Char('y'))}}, "api/big", {});
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }));
    for (const QList<QVariant> &signal : finished)
        EXPECT_EQ(signal.at(1).toJsonObject().value("blob").toString().size(), big.size());
    const QJsonArray requests = recorded("/api/big", 2);
    ASSERT_EQ(requests.size(), 2);
    int longest = 0;
    // The two requests may be recorded in either order, so the longer body is taken to be the
    // post's. It must exceed the 200 KB value because the JSON around that value counts too.
    for (const QJsonValue &request : requests)
        longest = qMax(longest, request.toObject().value("body").toString().size());
    EXPECT_GT(longest, big.size());

    // A line names the address and the body: each at most 2 KB.
    int cut = 0;
    // Two parts of at most 2 KB each leave about 1 KB of the 5 KB limit for the rest of the line.
    // The text "bytes)" marks a part that was cut.
    for (const QString &line : log.lines()) {
        EXPECT_LT(line.toUtf8().size(), 5 * 1024) << line.left(200).toStdString();
        if (line.contains("bytes)"))
            ++cut;
    }
    EXPECT_GE(cut, 3) << "the post's body, the get's address and the replies";
    EXPECT_FALSE(log.text().contains("SECRET"));
}

} // namespace

// A listener of any of the operator's signals may hold the loop, as a modal
// box does, while answers and time-outs of its own and other requests come
// and go. The operator then uses nothing of a request that has ended (the
// timer that a late answer freed: the address sanitizer shows a use after
// free), and each owner hears every outcome of its request once, a time-out
// before the late answer.
TEST_F(KWOHttpOperatorTest, AListenerHoldingTheLoopLeavesEachRequestsOutcomesWholeAndInOrder)
{
    // These delays work with the time-out of 1000 ms set below. The quick and the refused request
    // end well before it. The other two time out at 1000 ms and are answered at 2500 and 3000 ms,
    // while the listener is still holding the loop.
    route(R"({"path":"/api/late","delayMs":3000,"json":{"late":true}})");
    route(R"({"path":"/api/other","delayMs":2500,"json":{"other":true}})");
    route(R"({"path":"/api/quick","json":{"quick":true}})");
    route(R"({"path":"/api/refused","status":500,"json":{"no":true}})");
    using Listen = std::function<void(KWOHttpOperator *, std::function<void()>)>;
    // The signal name only labels a failure. The path is that of the first request, heardByFirst
    // lists the outcomes its owner must hear in order, and listen connects the blocking listener
    // to the signal under test.
    struct Case
    {
        const char *signal;
        const char *path;
        QStringList heardByFirst;
        Listen listen;
    };
    const Case cases[] = {
        {"sglhttptimeout",
         "api/late",
         {"timeout", "answer"},
         [](KWOHttpOperator *o, std::function<void()> f) {
             // The signals have different parameters. The inner lambda takes none, so one listener
             // type fits them all.
             QObject::connect(o, &KWOHttpOperator::sglhttptimeout, o, [f] { f(); });
         }},
        {"sglHttpRequestTimedOut",
         "api/late",
         {"timeout", "answer"},
         [](KWOHttpOperator *o, std::function<void()> f) {
             QObject::connect(o, &KWOHttpOperator::sglHttpRequestTimedOut, o, [f] { f(); });
         }},
        {"sglHttpRequestError",
         "api/refused",
         {"failed"},
         [](KWOHttpOperator *o, std::function<void()> f) {
             QObject::connect(o, &KWOHttpOperator::sglHttpRequestError, o, [f] { f(); });
         }},
        {"sglHttpRequestFinish",
         "api/quick",
         {"answer"},
         [](KWOHttpOperator *o, std::function<void()> f) {
             // The loop is held here until the other answer at 2500 ms, past the moment when the
             // first request's own timer would have been due. Its owner must still hear the answer
             // alone and no time-out.
             QObject::connect(o, &KWOHttpOperator::sglHttpRequestFinish, o, [f] { f(); });
         }},
    };
    const QString ini = qstr(dir.write("version.ini", "[Host]\ncloudHost=" + sim.baseUrl() + "\n"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        // Each case gets a new operator, so the connections of the case before, whose lambdas
        // refer to variables of that round, go with the old one.
        op = std::make_unique<KWOHttpOperator>(nullptr, ini);
        // Well apart from the answers on either side: the quick answer comes
        // before it and the held ones after it also on a busy machine.
        op->setTimeoutMs(1000);
        // Outcomes are gathered by request id, which keeps the two requests apart however their
        // signals interleave.
        QHash<int, QStringList> heard;
        QObject::connect(op.get(), &KWOHttpOperator::sglHttpRequestTimedOut, op.get(),
                         [&heard](int id) { heard[id] << QStringLiteral("timeout"); });
        QObject::connect(op.get(), &KWOHttpOperator::sglHttpRequestFailed, op.get(),
                         [&heard](int id) { heard[id] << QStringLiteral("failed"); });
        QObject::connect(op.get(), &KWOHttpOperator::sglHttpRequestFinish, op.get(),
                         [&heard](QString, QJsonObject reply) {
                             heard[reply.value("replayId").toInt()] << QStringLiteral("answer");
                         });
        // The first time it hears the signal, the listener holds the loop
        // until both requests (each of which times out but the quick one)
        // have been answered.
        const auto answered = [&heard](int id) { return heard.value(id).contains(QStringLiteral("answer")); };
        // A refused request never gets an answer, so in that case the waits below look at the
        // other request only.
        const bool firstAnswered = c.heardByFirst.contains(QStringLiteral("answer"));
        int first = 0;
        int other = 0;
        bool holding = false;
        int held = 0;
        // Connected after the recorders above, and Qt calls slots in the order of connection. An
        // outcome is thus noted before the listener blocks; the other way round, the listener on
        // the finish signal would wait for an answer that is recorded only once it returns.
        c.listen(op.get(), [&] {
            // Signals that arrive during the nested loop, or after it, come back in here and only
            // raise the count, so just one loop is ever held.
            if (held++ > 0)
                return;
            const QScopedValueRollback<bool> hold(holding, true);
            // An event loop of its own, as a modal box runs: it also ends
            // what was deleted later meanwhile.
            QEventLoop modal;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
                if (answered(other) && (answered(first) || !firstAnswered))
                    modal.quit();
            });
            poll.start(10);
            // Ends the nested loop even if an answer never comes, so that a broken operator fails
            // the checks below and does not hang the test.
            QTimer::singleShot(testsupport::loadScaledMs(10000), &modal, &QEventLoop::quit);
            modal.exec();
        });
        first = op->get({}, {}, c.path, {});
        other = op->get({}, {}, "api/other", {});
        // The flag is part of the condition so that the outcomes are not judged while the listener
        // is still inside its own loop.
        ASSERT_TRUE(waitUntil([&] { return !holding && answered(other) && (answered(first) || !firstAnswered); }));
        // Anything that would still follow.
        testsupport::processEventsFor(300);
        // Not an exact count: both requests can raise the signal, as with the time-out signals.
        // Zero would mean the loop was never held and the case proved nothing.
        EXPECT_GE(held, 1);
        EXPECT_EQ(heard.value(first).join(' '), c.heardByFirst.join(' '));
        EXPECT_EQ(heard.value(other).join(' '), QStringLiteral("timeout answer"));
    }
}
