// The warrant: its request, when it is fetched again, and how its failures
// end the evaluation.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "LogCapture.h"
#include "PhonexTestSupport.h"
#include "QtTestHelpers.h"
#include "WaitScale.h"

using namespace phonextest;
using testsupport::jsonArray;
using testsupport::waitUntil;

// These tests start an evaluation with realTimeMark on a Recorder outside test mode, let the event
// loop bring the warrant's reply, and then check the recorder's state, its signal spies and the
// requests the server counted. The first test answers from a raw socket, because it needs the
// header bytes themselves. The others use SchoolFixture, whose routes can be replaced to grant,
// refuse, delay or garble the reply. Each case builds its own server and recorder, so its counts
// start at zero.
TEST(Warrant, HeadersInOrderAndStudentBody)
{
    // A bare listener sees the header lines as they were sent.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray raw;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        // The socket is captured by value: it is a local of the outer handler, which has returned
        // by the time data arrives.
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            raw += socket->readAll();
            const int end = raw.indexOf("\r\n\r\n");
            // The request may come in several reads, so raw accumulates until the blank line and a
            // closing brace after it are there. The body is one flat object, so its first brace is
            // its end; an earlier reply could leave raw without the body checked below.
            if (end < 0 || !raw.mid(end + 4).contains('}'))
                return;
            const QByteArray body = R"({"success":true,"data":{"warrant_id":"w-9","expire_at":4102444800}})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    testsupport::TempDir dir;
    // The base address ends in "/", yet the request line expected below has a single slash before
    // "tav".
    Recorder recorder(dir, "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/", false);
    ASSERT_TRUE(recorder->realTimeMark(params(), true));
    ASSERT_TRUE(recorder.waitMarking());

    const QList<QByteArray> lines = raw.left(raw.indexOf("\r\n\r\n")).split('\n');
    EXPECT_TRUE(lines.first().startsWith("POST /tav/learning/studentWin/user/live/interact/xiansheng/sign HTTP/1.1"));
    const QList<QByteArray> expected = {"Content-Type: application/json",
                                        QByteArray("token: ") + kToken,
                                        QByteArray("ptkwozxswin: ") + kToken,
                                        "ptkwozxswinUserId: user-31",
                                        "userId: user-31",
                                        "systemType: windows",
                                        "deviceId: dev-5"};
    QList<QByteArray> ours;
    // Lines that match nothing expected, such as Host, are skipped, and matches are collected in
    // the order sent. A missing, repeated or reordered header therefore makes the lists differ.
    // Case is ignored, and trimming removes the "\r" that splitting at "\n" leaves.
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        for (const QByteArray &e : expected)
            if (trimmed.toLower() == e.toLower())
                ours << e;
    }
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(raw.mid(raw.indexOf("\r\n\r\n") + 4), R"({"qvzStudentId":"stu-77"})");
    EXPECT_EQ(PhonexTestAccess::warrantId(*recorder), "w-9");
}

TEST(Warrant, GrantedWarrantGoesToTheEngineAndNeverToTheLog)
{
    SchoolFixture school;
    ASSERT_TRUE(school.grant(kWarrant, 4102444800LL));
    testsupport::LogCapture log;
    {
        // The recorder lives in an inner scope, so that whatever it logs while being destroyed is
        // also in the captured text searched below.
        Recorder recorder(school.dir, school.base(), false);
        ASSERT_TRUE(recorder->realTimeMark(params(), true));
        // The reply needs the event loop, which has not run since realTimeMark, so the state is
        // still the waiting one.
        EXPECT_EQ(recorder.state(), Phonex::doAuth);
        ASSERT_TRUE(recorder.waitMarking());
        const QJsonObject app =
            QJsonDocument::fromJson(PhonexTestAccess::requestText(*recorder)).object()["app"].toObject();
        // Comparing the whole object also rules out additional fields beside the two.
        EXPECT_EQ(app, (QJsonObject{{"userId", "stu-77"}, {"warrantId", kWarrant}}));
        ASSERT_TRUE(recorder.feed(speechPcm(), 3200));
        EXPECT_FALSE(recorder.finish().isEmpty());
    }
    const QJsonArray requests = jsonArray(school.sim.requests(kWarrantPath));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toObject()["body"].toString(), R"({"qvzStudentId":"stu-77"})");
    // Proves that the capture holds the engine's start; an empty log would pass the search for
    // secrets below.
    EXPECT_TRUE(log.has("Phonex::start_ssound"));
    for (const char *secret : {kWarrant, kSecretKey, kAppKey, kToken})
        EXPECT_FALSE(log.text().contains(secret)) << secret;
}

// The warrant's reply is known by its request: a school host written with
// capitals (which the reply's address no longer has) changes nothing.
TEST(Warrant, AGrantIsTakenWhateverTheSpellingOfTheHost)
{
    SchoolFixture school;
    ASSERT_TRUE(school.grant(kWarrant, 4102444800LL));
    std::string base = school.base();
    // rfind from position 0 can match only at the very start, so this is a prefix check. The
    // replacement below relies on it to overwrite exactly the four letters "http".
    ASSERT_EQ(base.rfind("http://", 0), 0u);
    base.replace(0, 4, "HTTP");
    Recorder recorder(school.dir, base, false);
    ASSERT_TRUE(recorder->realTimeMark(params(), true));
    EXPECT_TRUE(recorder.waitMarking());
    EXPECT_EQ(PhonexTestAccess::warrantId(*recorder), kWarrant);
    EXPECT_EQ(recorder.results->count(), 0);
}

TEST(Warrant, FetchedAgainOnlyWhenItMayNoLongerHold)
{
    const qint64 past = QDateTime::currentSecsSinceEpoch() - 10;
    // requests is the total after two evaluations: 1 means the second reused the warrant, 2 that
    // it asked again. Each row after the first alters one thing only.
    const struct
    {
        const char *change;
        long long expireAt;
        int requests;
    } cases[] = {{"nothing", 4102444800LL, 1},
                 {"token", 4102444800LL, 2},
                 {"updateAuthInfo", 4102444800LL, 2},
                 {"expired", past, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        SchoolFixture school;
        ASSERT_TRUE(school.grant("w-1", c.expireAt));
        Recorder recorder(school.dir, school.base(), false);
        // Even the row whose expiry is ten seconds past gets its result here: the expiry matters
        // only to the next evaluation.
        ASSERT_FALSE(recorder.evaluate(speechPcm()).isEmpty());
        if (std::string(c.change) == "token")
            qApp->setProperty("token", "tok-9");
        if (std::string(c.change) == "updateAuthInfo")
            recorder->updateAuthInfo(student());
        ASSERT_FALSE(recorder.evaluate(speechPcm()).isEmpty());
        EXPECT_EQ(school.warrantRequests(), c.requests);
    }
}

TEST(Warrant, EveryFailureEndsIdleWithOneFalseResult)
{
    // The bound grows with the run's slow-down, so that only the late
    // answer, twice as long, meets it.
    const int timeoutMs = testsupport::scaledMs(1000);
    // The first row carries a usable warrant under status 500, so the status must win over the
    // body. The third parses well but is refused, and its code and message reach the error text.
    const struct
    {
        std::string route; // added to the warrant path
        const char *error; // the result's error text begins with it
    } cases[] = {
        {R"("status":500,"json":{"success":true,"data":{"warrant_id":"w"}})", "error: network reply "},
        {R"("body":"<html>busy</html>")", "error: json parse "},
        {R"("json":{"success":false,"code":"E42","message":"no warrant"})", "error: reply code:E42 error:no warrant"},
        {R"("delayMs":)" + std::to_string(2 * timeoutMs) + R"(,"json":{"success":true,"data":{"warrant_id":"w"}})",
         "error: network reply "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        SchoolFixture school;
        // Each route holds only the inner fields; the braces, method and path are put round it
        // here.
        ASSERT_TRUE(
            school.sim.addRoute(std::string(R"({"method":"POST","path":")") + kWarrantPath + "\"," + c.route + "}"));
        Recorder recorder(school.dir, school.base(), false);
        PhonexTestAccess::setWarrantTimeout(*recorder, timeoutMs);
        ASSERT_TRUE(recorder->realTimeMark(params(), true));
        ASSERT_TRUE(waitUntil([&] { return !recorder.results->isEmpty(); }));
        // Taking the result out empties the spy, so the count of 1 at the end covers the second
        // evaluation alone, and a second result from the failed one would raise it to 2.
        const QList<QVariant> result = recorder.results->takeFirst();
        EXPECT_FALSE(result.at(0).toBool());
        EXPECT_TRUE(result.at(1).toString().startsWith(c.error)) << result.at(1).toString().toStdString();
        EXPECT_TRUE(result.at(2).toString().isEmpty());
        EXPECT_EQ(recorder.state(), Phonex::doIdel);
        EXPECT_EQ(recorder->feedSoundData("\0\0", 2), -1);
        // A later evaluation asks again; nothing more came of the first.
        school.sim.resetRoutes();
        ASSERT_FALSE(recorder.evaluate(speechPcm()).isEmpty());
        EXPECT_EQ(recorder.results->count(), 1);
        EXPECT_TRUE(recorder.results->first().at(0).toBool());
    }
}

TEST(Warrant, StopOrDeletionWhileWaitingEndsQuietly)
{
    SchoolFixture school;
    ASSERT_TRUE(school.sim.addRoute(
        std::string(R"({"method":"POST","path":")") + kWarrantPath
        + R"(","delayMs":600,"json":{"success":true,"data":{"warrant_id":"w-late","expire_at":4102444800}}})"));
    Recorder stopped(school.dir, school.base(), false);
    ASSERT_TRUE(stopped->realTimeMark(params(), true));
    stopped->realTimeStop(true);
    EXPECT_EQ(stopped.state(), Phonex::doIdel);
    {
        // This recorder is destroyed at the closing brace with its request still pending, and the
        // 600 ms answer would fall due while the waits below run the event loop.
        Recorder deleted(school.dir, school.base(), false);
        ASSERT_TRUE(deleted->realTimeMark(params(), true));
    }
    // The late warrant is kept, but starts nothing.
    ASSERT_TRUE(waitUntil([&] { return PhonexTestAccess::warrantId(*stopped) == "w-late"; }));
    EXPECT_EQ(stopped.state(), Phonex::doIdel);
    EXPECT_TRUE(stopped.results->isEmpty());
    // The next evaluation asks again (the expiry was not kept).
    const int before = school.warrantRequests();
    ASSERT_FALSE(stopped.evaluate(speechPcm()).isEmpty());
    // Counted against the earlier total, because both recorders above may already have asked. The
    // route still grants a far-off expiry, so only the stop explains the additional request.
    EXPECT_EQ(school.warrantRequests(), before + 1);
}
