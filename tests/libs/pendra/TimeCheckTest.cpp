// The lesson time check against the local school server: what is sent, which
// answers are delivered, and a reply that comes after its time-out.
#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "pendra/HttpAPI.h"
#include "pendra/HttpAPIReply.h"
#include "LogCapture.h"
#include "pendra/PDRParam.h"
#include "PendraTestSupport.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"

using namespace pendratest;
using pendra::HttpAPI;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Used both to register answers and to list requests, so the two can't drift apart. A route under
// a different path would leave TimeCheck() without its answer.
const char kPath[] = "/tav/learning/studentWin/user/lesson/timeCheck";

class TimeCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs without a
        // working server.
        ASSERT_TRUE(sim.ok());
        // The port is known only once sim is up, so the host is put together here. These
        // properties sit on the application object and outlive the fixture.
        qApp->setProperty("cloudHost", QStringLiteral("http://127.0.0.1:%1").arg(sim.port()));
        qApp->setProperty("token", QStringLiteral("tok-secret-1"));
        qApp->setProperty("userId", QStringLiteral("880001"));
        qApp->setProperty("deviceId", QStringLiteral("dev-42"));
        // PDRParam is one shared store for the whole process, so the lesson is set again before
        // each test. The empty list gives it no timed points.
        pendra::PDRParam::getInstance()->setLesson(lesson(4, QStringLiteral("cw.avi")), {});
    }
    void TearDown() override
    {
        // Setting an invalid QVariant removes a dynamic property, so later tests in the same
        // process do not inherit this user.
        for (const char *name : {"cloudHost", "token", "userId", "deviceId"})
            qApp->setProperty(name, QVariant());
    }

    // Pastes json unquoted into the route, so it must be a complete JSON value such as the text
    // from position(). Tests call this again to change the answer for the next request. A failed
    // assertion here returns from this helper only, and the calling test goes on.
    void answer(const std::string &json, int delayMs = 0)
    {
        ASSERT_TRUE(sim.addRoute(R"({"method":"POST","path":")" + std::string(kPath) + R"(","delayMs":)"
                                 + std::to_string(delayMs) + R"(,"json":)" + json + "}"));
    }
    static std::string position(int ms)
    {
        return R"({"success":true,"code":0,"data":{"lessonStartTimeLength":)" + std::to_string(ms) + "}}";
    }
    int requestCount() const { return testsupport::jsonArray(sim.requests(kPath)).size(); }

    // Declared before api and therefore destroyed after it, so the server outlives the client.
    // Since gtest builds a new fixture for each test, the last position remembered by api starts
    // afresh too.
    testsupport::SchoolSim sim;
    HttpAPI api;
};

TEST_F(TimeCheckTest, PostsTheLessonWithTheUsersHeaders)
{
    // The spy has to exist before TimeCheck(), because it records only signals emitted after its
    // construction.
    QSignalSpy results(&api, &HttpAPI::signal_api_sync_live_result);
    answer(position(12000));
    api.TimeCheck();
    ASSERT_TRUE(testsupport::waitForSignal(results, 10000));
    EXPECT_EQ(results.at(0).at(0).toInt(), 12000);

    const QJsonArray requests = testsupport::jsonArray(sim.requests(kPath));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), "POST");
    const QJsonObject headers = request.value("headers").toObject();
    // QJsonObject lookups are case-sensitive, and the simulator lists header names in lower case.
    EXPECT_EQ(headers.value("content-type").toString(), "application/json");
    EXPECT_EQ(headers.value("token").toString(), "tok-secret-1");
    EXPECT_EQ(headers.value("ptkwozxswin").toString(), "tok-secret-1");
    EXPECT_EQ(headers.value("ptkwozxswinuserid").toString(), "880001");
    EXPECT_EQ(headers.value("userid").toString(), "880001");
    EXPECT_EQ(headers.value("systemtype").toString(), "windows");
    EXPECT_EQ(headers.value("deviceid").toString(), "dev-42");

    // The simulator reports the body as a string inside the request record, so it needs a second
    // parse.
    const QJsonObject body = testsupport::jsonObject(request.value("body").toString().toStdString());
    // The exact size makes the test fail on an extra member as well as on a missing one.
    EXPECT_EQ(body.size(), 6);
    EXPECT_EQ(body.value("courseId").toString(), "c-31");
    EXPECT_EQ(body.value("diyLessonId").toString(), "l-77");
    // Not the header's user id: the header carries the application property 880001, while the body
    // carries the different id u-5.
    EXPECT_EQ(body.value("userId").toString(), "u-5");
    EXPECT_EQ(body.value("qvzStudentId").toString(), "s-9");
    // Checks that the times are JSON numbers and not strings. They are too large for a 32-bit int,
    // so they are read as doubles, which hold these values exactly.
    ASSERT_TRUE(body.value("lessonStartTime").isDouble());
    ASSERT_TRUE(body.value("lessonEndTime").isDouble());
    EXPECT_EQ(static_cast<qint64>(body.value("lessonStartTime").toDouble()), 1700000100000);
    EXPECT_EQ(static_cast<qint64>(body.value("lessonEndTime").toDouble()), 1700003700000);
}

TEST_F(TimeCheckTest, ARepeatedZeroIsOnlyLoggedOtherAnswersAreDelivered)
{
    // The steps share one api and build on each other, so their order matters. After 5000 a zero
    // is a change and is delivered; the two replies without a usable number then count as repeated
    // zeros. The pair of -3000 shows that a repeated value is held back only when it is zero.
    const struct
    {
        std::string reply;
        bool delivered;
        int value;
    } steps[] = {
        {position(0), true, 0},  // the first answer, whatever it is
        {position(0), false, 0}, // 0 again: logged only
        {position(5000), true, 5000},
        {position(0), true, 0},       // 0 after another value
        {R"({"data":{}})", false, 0}, // no value counts as 0
        {R"({"data":{"lessonStartTimeLength":"x"}})", false, 0},
        {position(-3000), true, -3000}, // before the lesson: every time
        {position(-3000), true, -3000},
    };
    // For an answer that is not delivered, the log line is the only visible sign that the reply
    // has been handled.
    testsupport::LogCapture log;
    QSignalSpy results(&api, &HttpAPI::signal_api_sync_live_result);
    int index = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(index++);
        const int before = results.count();
        const int logged = log.linesWith("TimeCheck Reply:").size();
        answer(step.reply);
        api.TimeCheck();
        // Ends on either sign, a signal or a new log line, so undelivered steps need not sit out a
        // full time-out.
        ASSERT_TRUE(
            waitUntil([&] { return results.count() > before || log.linesWith("TimeCheck Reply:").size() > logged; }));
        if (step.delivered) {
            ASSERT_EQ(results.count(), before + 1);
            EXPECT_EQ(results.last().at(0).toInt(), step.value);
        } else {
            EXPECT_EQ(results.count(), before);
        }
    }
    // A new lesson forgets the last value: its first 0 is delivered.
    answer(position(0));
    // The table ended on -3000, so this zero is a change and is delivered. It leaves 0 as the last
    // value for the next call.
    api.TimeCheck();
    ASSERT_TRUE(testsupport::waitForSignal(results, 10000));
    const int logged = log.linesWith("TimeCheck Reply:").size();
    api.TimeCheck();
    // Waiting for the log line makes sure the repeated zero is fully handled before the reset.
    // Otherwise its reply could arrive after resetLastPos() and pass for the new lesson's first
    // one.
    ASSERT_TRUE(waitUntil([&] { return log.linesWith("TimeCheck Reply:").size() > logged; }));
    const int before = results.count();
    api.resetLastPos();
    api.TimeCheck();
    ASSERT_TRUE(testsupport::waitForSignal(results, 10000));
    EXPECT_EQ(results.count(), before + 1);
    EXPECT_EQ(results.last().at(0).toInt(), 0);
}

TEST_F(TimeCheckTest, AReplyAfterItsTimeOutIsNeverHandled)
{
    QSignalSpy results(&api, &HttpAPI::signal_api_sync_live_result);
    // The server answers after 1200 ms, so the 200 ms limit runs out about a second earlier.
    api.setTimeout(200);
    answer(position(7000), 1200);
    api.TimeCheck();
    // The watchdog is a child of api while the request is pending. It must be fetched now, since
    // it is gone after the time-out.
    auto *watchdog = api.findChild<pendra::HttpAPIReply *>();
    ASSERT_NE(watchdog, nullptr);
    QSignalSpy timedOut(watchdog, &pendra::HttpAPIReply::time_out);
    ASSERT_TRUE(testsupport::waitForSignal(timedOut, 5000));
    // Well past the server's answer: nothing was handled, and the watchdog is gone.
    EXPECT_FALSE(results.wait(2000));
    EXPECT_EQ(api.findChildren<pendra::HttpAPIReply *>().size(), 0);

    // A body that is no JSON object is dropped; a handled watchdog is released.
    api.setTimeout(5000);
    // Written by hand because "[1,2]" has to go out as a raw body: it is valid JSON, but an array.
    ASSERT_TRUE(sim.addRoute(R"({"method":"POST","path":")" + std::string(kPath) + R"(","body":"[1,2]"})"));
    api.TimeCheck();
    // The timed-out request was recorded too, hence two. The missing watchdog shows that the
    // second reply has been dealt with, which no result signal would tell.
    ASSERT_TRUE(waitUntil([&] { return requestCount() == 2 && api.findChildren<pendra::HttpAPIReply *>().isEmpty(); }));
    answer(position(9000));
    api.TimeCheck();
    ASSERT_TRUE(testsupport::waitForSignal(results, 10000));
    EXPECT_EQ(results.last().at(0).toInt(), 9000);
    EXPECT_TRUE(waitUntil([&] { return api.findChildren<pendra::HttpAPIReply *>().isEmpty(); }));
}

} // namespace
