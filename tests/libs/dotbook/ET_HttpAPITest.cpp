/*
 * Runs uploaders against a local simulated collector and checks both what goes over the wire and
 * what is left in the store. A test queues dots or events in a DataModel, hands the model to an
 * uploader through onStart, triggers onUploadDots or lets the timer do it, then waits until the
 * simulator has recorded the requests or the store has changed. Dot_Data uploaders post dots to
 * kPointPath, Dot_Data_Y uploaders post events to kFastPath. The failure counter is static and
 * thus shared by all uploaders, so the fixture zeroes it before and after each test.
 */
#include "dotbook/DataModel.h"
#include "dotbook/ET_HttpAPI.h"

#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

using dotbook::DataModel;
using dotbook::ET_HttpAPI;
using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

const char *const kPointPath = "/collect/point/addPoint";
const char *const kFastPath = "/collect/log/multi/v2/online";

// Tests hold their uploader as a local variable, so it is destroyed before the store whose raw
// pointer it received in onStart. Keep that order when adding tests.
class ET_HttpAPITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // simulator that did not start.
        ASSERT_TRUE(sim.ok());
        ET_HttpAPI::setFailureCount(0);
        // KWOZXJSDZXZB_1 is declared as Click and KWOZXJSDZXZB_2 as Page.
        // NormalBatchCarriesPublicParamsAndDots expects them on the wire as type 2 and type 1.
        const std::string et = dir.write("et.json", R"({"points":[{"pd":"tBnqRu","key_ids":[
            {"aad":"KWOZXJSDZXZB_1","type":"Click"},{"aad":"KWOZXJSDZXZB_2","type":"Page"}]}]})");
        store = std::make_unique<DataModel>(qstr(et));
    }

    void TearDown() override { ET_HttpAPI::setFailureCount(0); }

    // An uploader of the given mode that talks to the local collector and
    // has been handed the store (its timer left at the default period).
    std::unique_ptr<ET_HttpAPI> uploader(ET_HttpAPI::Enum_Data mode)
    {
        auto api = std::make_unique<ET_HttpAPI>(mode);
        api->setCollectorHost(qstr(sim.baseUrl()));
        api->onStart(store.get());
        return api;
    }

    void route(const std::string &json) { ASSERT_TRUE(sim.addRoute(json)); }

    // Waits until the simulator has seen at least count requests on path. The outcome of the wait
    // is dropped, so the array can be shorter after a time-out, or longer if more requests came; a
    // test that needs an exact number checks size() itself.
    QJsonArray recorded(const char *path, int count)
    {
        QJsonArray requests;
        waitUntil([&] {
            requests = jsonArray(sim.requests(path));
            return requests.size() >= count;
        });
        return requests;
    }

    // The simulator keeps a request's body as a string inside its own JSON record, so the batch
    // has to be parsed in a second step.
    static QJsonObject bodyOf(const QJsonValue &request)
    {
        return jsonObject(request.toObject().value("body").toString().toStdString());
    }

    // A dot without pp1 gives an empty string rather than being skipped, so positions in the list
    // match positions in the batch.
    static QStringList dataTexts(const QJsonObject &batch)
    {
        QStringList texts;
        for (const QJsonValue &dot : batch.value("data").toArray())
            texts << dot.toObject().value("pp1").toString();
        return texts;
    }

    // Members are destroyed in reverse order: the store goes first, then the directory holding its
    // et.json, then the simulator.
    testsupport::SchoolSim sim;
    testsupport::TempDir dir;
    std::unique_ptr<DataModel> store;
};

TEST_F(ET_HttpAPITest, NormalBatchCarriesPublicParamsAndDots)
{
    ETPublicParam param;
    param.rpad = 1;
    param.channelType = 1;
    param.os = "windows";
    param.app_ver = "1.2.3";
    param.pd = "tBnqRu";
    store->setPublicParam(param);
    // The test sets no u2 itself, so the value expected in the batch is read back from the store.
    const QString u2 = store->publicParam().u2;
    store->setRole(3);
    store->setClassId("0");
    ASSERT_TRUE(store->addDot("KWOZXJSDZXZB_1", R"({"ryid":"1"})"));
    // The empty text matters: the batch must leave out the pp1 key for this dot instead of sending
    // an empty one.
    ASSERT_TRUE(store->addDot("KWOZXJSDZXZB_2", ""));

    auto api = uploader(ET_HttpAPI::Dot_Data);
    api->onUploadDots();
    const QJsonArray requests = recorded(kPointPath, 1);
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests[0].toObject();
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("headers").toObject().value("content-type").toString(), "application/json");

    const QJsonObject batch = bodyOf(request);
    EXPECT_EQ(batch.value("u2").toString(), u2);
    EXPECT_EQ(batch.value("rpad").toInt(), 1);
    EXPECT_EQ(batch.value("channelType").toInt(), 1);
    EXPECT_EQ(batch.value("os").toString(), "windows");
    EXPECT_EQ(batch.value("pd").toString(), "tBnqRu");
    EXPECT_EQ(batch.value("app_ver").toString(), "1.2.3");
    const QJsonArray data = batch.value("data").toArray();
    ASSERT_EQ(data.size(), 2);
    const QJsonObject first = data[0].toObject();
    EXPECT_EQ(first.value("aad").toString(), "KWOZXJSDZXZB_1");
    EXPECT_EQ(first.value("role").toInt(), 3);
    EXPECT_EQ(first.value("class_id").toString(), "0");
    EXPECT_EQ(first.value("type").toInt(), 2);
    EXPECT_EQ(first.value("pp1").toString(), R"({"ryid":"1"})");
    // Read as seconds since the epoch, 1.6e9 lies in September 2020. A missing time reads as 0 and
    // fails.
    EXPECT_GT(first.value("time").toDouble(), 1.6e9);
    const QJsonObject second = data[1].toObject();
    EXPECT_EQ(second.value("type").toInt(), 1);
    EXPECT_FALSE(second.contains("pp1"));

    // Accepted: nothing is left, nothing counted.
    EXPECT_TRUE(waitUntil([&] { return api->pendingBatchCount() == 0; }));
    EXPECT_EQ(store->receivingCount(), 0);
    EXPECT_EQ(ET_HttpAPI::failureCount(), 0);
}

TEST_F(ET_HttpAPITest, TimerSendsOnlyWhenDotsWereAdded)
{
    // Built by hand instead of through uploader(), so that the short interval is in place before
    // onStart. With 50 ms, the 300 ms wait below spans about six ticks.
    auto api = std::make_unique<ET_HttpAPI>(ET_HttpAPI::Dot_Data);
    api->setCollectorHost(qstr(sim.baseUrl()));
    api->setUploadInterval(50);
    api->onStart(store.get());
    EXPECT_TRUE(api->isStarted());

    // Several ticks without dots send nothing.
    testsupport::processEventsFor(300);
    EXPECT_EQ(jsonArray(sim.requests(kPointPath)).size(), 0);

    store->addDot("KWOZXJSDZXZB_1", "tick");
    const QJsonArray requests = recorded(kPointPath, 1);
    // onUploadDots is not called in this test, so the request can only come from the timer.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(dataTexts(bodyOf(requests[0])), QStringList{"tick"});
}

TEST_F(ET_HttpAPITest, UploadBeforeStartDoesNothing)
{
    ET_HttpAPI api(ET_HttpAPI::Dot_Data);
    api.setCollectorHost(qstr(sim.baseUrl()));
    // The store has a dot ready, so the silence checked below comes from the missing onStart and
    // not from an empty store.
    store->addDot("KWOZXJSDZXZB_1", "x");
    api.onUploadDots();
    EXPECT_FALSE(api.isStarted());
    testsupport::processEventsFor(200);
    EXPECT_EQ(jsonArray(sim.requests(kPointPath)).size(), 0);
}

TEST_F(ET_HttpAPITest, FailedBatchIsSentAgainAtOnce)
{
    // "times":1 limits this refusal to one request; the repeat then gets the simulator's default
    // answer, which counts as success. The failure moves the counter from 0 to 1, and that step is
    // what allows the immediate repeat.
    route(R"({"method":"POST","path":"/collect/point/addPoint","json":{"success":false},"times":1})");
    store->addDot("KWOZXJSDZXZB_1", "a");
    store->addDot("KWOZXJSDZXZB_1", "b");
    auto api = uploader(ET_HttpAPI::Dot_Data);
    api->onUploadDots();

    const QJsonArray requests = recorded(kPointPath, 2);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(dataTexts(bodyOf(requests[0])), (QStringList{"a", "b"}));
    EXPECT_EQ(dataTexts(bodyOf(requests[1])), (QStringList{"a", "b"}));
    // The second answer was a success: nothing is left, and the counter
    // stays where the failure left it.
    ASSERT_TRUE(waitUntil([&] { return api->pendingBatchCount() == 0; }));
    EXPECT_EQ(store->receivingCount(), 0);
    EXPECT_EQ(ET_HttpAPI::failureCount(), 1);
}

TEST_F(ET_HttpAPITest, SecondFailureKeepsDotsForTheNextAttemptAndResetsCounter)
{
    // Not JSON, then an error status with an error page: both are failures.
    route(R"({"method":"POST","path":"/collect/point/addPoint","body":"<html>busy</html>","times":1})");
    // Both routes serve one request each, so the first attempt and its repeat fail in different
    // ways. The counter goes from 0 to 1 on the first failure and back to 0 on the second, which
    // also returns the dot to the receiving list.
    route(R"({"method":"POST","path":"/collect/point/addPoint","status":500,"body":"oops","times":1})");
    store->addDot("KWOZXJSDZXZB_1", "a");
    auto api = uploader(ET_HttpAPI::Dot_Data);
    api->onUploadDots();
    recorded(kPointPath, 2);
    // Waiting for two recorded requests is not enough: a request is recorded before its answer has
    // been handled, and only that handling puts the dot back.
    ASSERT_TRUE(waitUntil([&] { return store->receivingCount() == 1; }));
    EXPECT_EQ(ET_HttpAPI::failureCount(), 0);
    // The counter is 0 again here, the state in which a failure earns a repeat. The pause shows
    // that no third request starts by itself.
    testsupport::processEventsFor(200);
    EXPECT_EQ(jsonArray(sim.requests(kPointPath)).size(), 2);

    // The next attempt (timer or request) sends the kept dot with newer ones.
    store->addDot("KWOZXJSDZXZB_1", "b");
    api->onUploadDots();
    const QJsonArray requests = recorded(kPointPath, 3);
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(dataTexts(bodyOf(requests[2])), (QStringList{"a", "b"}));
}

TEST_F(ET_HttpAPITest, FailureWithCounterAtOneIsLoggedWithoutNewAttempt)
{
    // Starting at 1 makes the first failure act like the second of a pair: the counter returns to
    // 0, the dot goes back to the store and nothing is sent again.
    ET_HttpAPI::setFailureCount(1);
    route(R"({"method":"POST","path":"/collect/point/addPoint","json":{"success":false},"times":1})");
    store->addDot("KWOZXJSDZXZB_1", "a");
    auto api = uploader(ET_HttpAPI::Dot_Data);
    api->onUploadDots();
    recorded(kPointPath, 1);
    ASSERT_TRUE(waitUntil([] { return ET_HttpAPI::failureCount() == 0; }));
    testsupport::processEventsFor(200);
    EXPECT_EQ(jsonArray(sim.requests(kPointPath)).size(), 1);
    EXPECT_EQ(store->receivingCount(), 1);
}

TEST_F(ET_HttpAPITest, LateAnswerIsAbortedAndCountedAsFailure)
{
    // Only the first answer is held back, for 4 s against the 1 s reply bound set below. Had the
    // uploader waited for it, the answer would have been a success and the counter would have
    // stayed at 0.
    route(R"({"method":"POST","path":"/collect/point/addPoint","json":{"success":true},"delayMs":4000,"times":1})");
    store->addDot("KWOZXJSDZXZB_1", "slow");
    auto api = uploader(ET_HttpAPI::Dot_Data);
    api->setReplyTimeout(1000);
    api->onUploadDots();

    // Aborted after 1 s, failure counted, the dot sent again at once.
    const QJsonArray requests = recorded(kPointPath, 2);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(dataTexts(bodyOf(requests[1])), QStringList{"slow"});
    ASSERT_TRUE(waitUntil([&] { return api->pendingBatchCount() == 0; }));
    EXPECT_EQ(store->receivingCount(), 0);
    EXPECT_EQ(ET_HttpAPI::failureCount(), 1);
}

TEST_F(ET_HttpAPITest, UnreachableCollectorLosesNoDots)
{
    store->addDot("KWOZXJSDZXZB_1", "kept");
    auto api = uploader(ET_HttpAPI::Dot_Data);
    // Stopped only after uploader() has taken the base URL, so the uploader holds a valid address
    // at which nobody listens any more.
    sim.stop();
    api->onUploadDots();
    // Both attempts fail; the dot waits for the next one.
    ASSERT_TRUE(waitUntil([&] { return store->receivingCount() == 1 && ET_HttpAPI::failureCount() == 0; }));
    // The returned dot sits in the receiving list; the swap moves it to the list that takeFirstDot
    // reads.
    store->swapLists();
    bool ok = false;
    EXPECT_EQ(store->takeFirstDot(&ok).pp1, "kept");
}

TEST_F(ET_HttpAPITest, FastBatchConfirmedRemovesOnlyTheSentEvents)
{
    // The 400 ms delay keeps the first batch unanswered while the test adds two events and asks
    // for another upload.
    route(R"({"method":"POST","path":"/collect/log/multi/v2/online","json":{"status":1},"delayMs":400,"times":1})");
    store->setFastParams("ryedu", "zezuz", QJsonObject{{"userId", "42"}});
    for (int i = 0; i < 5; ++i)
        store->addEvent(QJsonObject{{"n", i}});
    auto api = uploader(ET_HttpAPI::Dot_Data_Y);
    api->onUploadDots();
    ASSERT_TRUE(api->fastBatchPending());
    store->addEvent(QJsonObject{{"n", 5}});
    store->addEvent(QJsonObject{{"n", 6}});
    // No second batch while the first is unanswered.
    api->onUploadDots();

    ASSERT_TRUE(waitUntil([&] { return !api->fastBatchPending(); }));
    // The confirmation removes as many events from the front as were sent: 0 to 4 go, while 5 and
    // 6, added during the wait, stay in order.
    EXPECT_EQ(api->sentCount(), 5);
    const QList<QJsonObject> left = store->events();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].value("n").toInt(), 5);
    EXPECT_EQ(left[1].value("n").toInt(), 6);

    const QJsonArray requests = jsonArray(sim.requests(kFastPath));
    // A single request proves that the onUploadDots call made during the wait was ignored and not
    // queued for later.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toObject().value("rawQuery").toString(), "strict=false");
    const QJsonObject batch = bodyOf(requests[0]);
    EXPECT_EQ(batch.value("appId").toString(), "ryedu");
    EXPECT_EQ(batch.value("businessId").toString(), "zezuz");
    EXPECT_EQ(batch.value("common").toObject(), (QJsonObject{{"userId", "42"}}));
    const QJsonArray events = batch.value("event").toArray();
    ASSERT_EQ(events.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(events[i].toObject(), (QJsonObject{{"n", i}}));
}

TEST_F(ET_HttpAPITest, FastAnswerWithOtherStatusKeepsEventsWithoutCountingFailure)
{
    // Status 0 in a readable answer is a refusal, which is handled apart from a failure: no
    // immediate repeat and no change to the counter, but a smaller batch next time.
    route(R"({"method":"POST","path":"/collect/log/multi/v2/online","json":{"status":0},"times":1})");
    store->addEvent(QJsonObject{{"n", 1}});
    store->addEvent(QJsonObject{{"n", 2}});
    auto api = uploader(ET_HttpAPI::Dot_Data_Y);
    api->onUploadDots();
    recorded(kFastPath, 1);
    ASSERT_TRUE(waitUntil([&] { return !api->fastBatchPending(); }));
    EXPECT_EQ(store->events().size(), 2);
    EXPECT_EQ(ET_HttpAPI::failureCount(), 0);

    // The next attempt sends the first half of them again, the default
    // answer confirms it, and the rest follows.
    api->onUploadDots();
    // Two events were refused, so the next batch holds one. Its confirmation leaves only the event
    // with n = 2.
    EXPECT_EQ(bodyOf(recorded(kFastPath, 2)[1]).value("event").toArray().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return store->events().size() == 1; }));
    EXPECT_EQ(store->events().first().value("n").toInt(), 2);
    api->onUploadDots();
    recorded(kFastPath, 3);
    EXPECT_TRUE(waitUntil([&] { return store->eventsEmpty(); }));
}

// A collector that refuses every batch: the batches shrink until the first
// event goes alone, which is dropped after the allowed number of refusals.
TEST_F(ET_HttpAPITest, RefusedEventIsIsolatedAndDroppedInTheEnd)
{
    // Without "times" this route stays in force for all following requests, until the test adds
    // another one for the same path.
    route(R"({"method":"POST","path":"/collect/log/multi/v2/online","json":{"status":0}})");
    for (const char *name : {"a", "b", "c", "d"})
        store->addEvent(QJsonObject{{"n", name}});
    auto api = uploader(ET_HttpAPI::Dot_Data_Y);
    // No waiting between attempts, so that each onUploadDots call in the loop below really sends a
    // batch.
    api->setBackoff(0, 0);
    api->setMaxRejections(2);
    QList<int> sizes;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        api->onUploadDots();
        const QJsonArray requests = recorded(kFastPath, attempt);
        ASSERT_EQ(requests.size(), attempt);
        sizes << bodyOf(requests.last()).value("event").toArray().size();
        // The next call would do nothing while a batch is unanswered, so each round waits for the
        // answer to be handled.
        ASSERT_TRUE(waitUntil([&] { return !api->fastBatchPending(); }));
    }
    // Refusals halve the batch from 4 to 2 to 1. Then "a" goes alone twice, reaches the limit of 2
    // refusals and is dropped, which leaves "b", "c" and "d".
    EXPECT_EQ(sizes, (QList<int>{4, 2, 1, 1}));
    ASSERT_EQ(store->events().size(), 3);
    EXPECT_EQ(store->events().first().value("n").toString(), "b");
    EXPECT_EQ(ET_HttpAPI::failureCount(), 0);

    // Accepted again: the batches grow back.
    route(R"({"method":"POST","path":"/collect/log/multi/v2/online","json":{"status":1}})");
    api->onUploadDots();
    // The size does not jump back after the drop: of the three events left, one goes first and two
    // go after its confirmation.
    EXPECT_EQ(bodyOf(recorded(kFastPath, 5)[4]).value("event").toArray().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return store->events().size() == 2; }));
    api->onUploadDots();
    EXPECT_EQ(bodyOf(recorded(kFastPath, 6)[5]).value("event").toArray().size(), 2);
    EXPECT_TRUE(waitUntil([&] { return store->eventsEmpty(); }));
}

// A collector that is down: after the immediate second attempt the channel
// waits before it tries again, instead of posting the queue at every call;
// once the wait is over the next attempt goes out, and its failure waits
// twice the step. Each wait the test looks into is far longer than the run
// takes to look.
TEST_F(ET_HttpAPITest, FastChannelBacksOffWhileTheCollectorIsDown)
{
    constexpr int kLongStepMs = 60000;
    route(R"({"method":"POST","path":"/collect/log/multi/v2/online","body":""})");
    store->addEvent(QJsonObject{{"n", 1}});
    // Triggers one upload and waits for the two requests it causes, the first post and its
    // immediate repeat. A failing ASSERT in here leaves only the lambda, not the test.
    const auto failTwice = [&](ET_HttpAPI &api, int requestsBefore) {
        api.onUploadDots();
        ASSERT_GE(recorded(kFastPath, requestsBefore + 2).size(), requestsBefore + 2);
        ASSERT_TRUE(waitUntil([&] { return !api.fastBatchPending(); }));
    };
    {
        // This uploader lives in its own block because its 60 s wait would block the rest of the
        // test. The wait belongs to the uploader, so the one created afterwards can send at once.
        auto api = uploader(ET_HttpAPI::Dot_Data_Y);
        api->setBackoff(kLongStepMs, 4 * kLongStepMs);
        failTwice(*api, 0);
        EXPECT_GT(api->backoffRemainingMs(), 0);
        EXPECT_LE(api->backoffRemainingMs(), kLongStepMs);
        for (int i = 0; i < 5; ++i)
            api->onUploadDots();
        EXPECT_FALSE(api->fastBatchPending());
        EXPECT_EQ(jsonArray(sim.requests(kFastPath)).size(), 2);
    }

    // A short step, waited out; the next failure waits two of the step in
    // force then.
    auto api = uploader(ET_HttpAPI::Dot_Data_Y);
    api->setBackoff(300, 1000);
    // Two requests are already on record from the first uploader, so this pair brings the total to
    // four.
    failTwice(*api, 2);
    ASSERT_TRUE(waitUntil([&] { return api->backoffRemainingMs() == 0; }, 5000));
    // The step is raised only after the short wait has run out. The next failure is the second in
    // the row, so its wait is 2 * 60000 = 120000 ms, and the remainder must lie above 60000.
    api->setBackoff(kLongStepMs, 4 * kLongStepMs);
    api->onUploadDots();
    recorded(kFastPath, 5);
    ASSERT_TRUE(waitUntil([&] { return !api->fastBatchPending(); }));
    // Five and not six: a failure that follows a wait gets no immediate repeat, only a longer
    // wait.
    EXPECT_EQ(jsonArray(sim.requests(kFastPath)).size(), 5);
    EXPECT_GT(api->backoffRemainingMs(), kLongStepMs);
    EXPECT_LE(api->backoffRemainingMs(), 2 * kLongStepMs);
    EXPECT_EQ(store->events().size(), 1) << "no event is lost while the collector is down";
}

// The queue is bounded: the oldest events go first. Events dropped while a
// batch was under way are not counted twice when it is confirmed.
TEST_F(ET_HttpAPITest, FastQueueIsBoundedAndConfirmationsKeepUnsentEvents)
{
    // Five events more than the limit push out the five oldest, 0 to 4, so the queue begins with
    // 5.
    for (int i = 0; i < DataModel::kDefaultEventLimit + 5; ++i)
        store->addEvent(QJsonObject{{"n", i}});
    ASSERT_EQ(store->events().size(), DataModel::kDefaultEventLimit);
    EXPECT_EQ(store->events().first().value("n").toInt(), 5);

    // A second store with a limit of 3 keeps the arithmetic small. It is declared before the
    // uploader that points to it and so outlives it.
    DataModel small(qstr(dir.file("et.json")));
    small.setEventLimit(3);
    for (int i = 0; i < 3; ++i)
        small.addEvent(QJsonObject{{"n", i}});
    route(R"({"method":"POST","path":"/collect/log/multi/v2/online","json":{"status":1},"delayMs":300,"times":1})");
    auto api = std::make_unique<ET_HttpAPI>(ET_HttpAPI::Dot_Data_Y);
    api->setCollectorHost(qstr(sim.baseUrl()));
    api->onStart(&small);
    api->onUploadDots();
    ASSERT_TRUE(api->fastBatchPending());
    // Two new events push out two of the three being sent.
    small.addEvent(QJsonObject{{"n", 3}});
    small.addEvent(QJsonObject{{"n", 4}});
    ASSERT_TRUE(waitUntil([&] { return !api->fastBatchPending(); }));
    // Events 0, 1 and 2 were sent, and the queue then became 2, 3, 4. The confirmation of three
    // events may remove only event 2, because 0 and 1 are already gone; removing three would lose
    // 3 and 4 unsent.
    ASSERT_EQ(small.events().size(), 2);
    EXPECT_EQ(small.events()[0].value("n").toInt(), 3);
    EXPECT_EQ(small.events()[1].value("n").toInt(), 4);
}

TEST_F(ET_HttpAPITest, FastBatchWithoutJsonAnswerIsRetriedOnce)
{
    // An empty body is not JSON and so counts as a failure, unlike a status other than 1: the
    // counter rises to 1 and the same batch is sent again at once.
    route(R"({"method":"POST","path":"/collect/log/multi/v2/online","body":"","times":1})");
    store->addEvent(QJsonObject{{"n", 1}});
    auto api = uploader(ET_HttpAPI::Dot_Data_Y);
    api->onUploadDots();
    const QJsonArray requests = recorded(kFastPath, 2);
    EXPECT_EQ(requests.size(), 2);
    EXPECT_TRUE(waitUntil([&] { return store->eventsEmpty(); }));
    EXPECT_EQ(ET_HttpAPI::failureCount(), 1);
}

// Qt may call a message handler from whichever thread logs, so the collected lines are guarded.
QMutex g_logMutex;
QStringList g_log;

void collectLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_log << message;
}

TEST_F(ET_HttpAPITest, LoggedBatchesHideSecrets)
{
    // The three secrets sit at different depths: in JSON text inside pp1, in the common
    // parameters, and in an object nested in an event. Masking has to reach all of them.
    store->addDot("KWOZXJSDZXZB_1", R"({"token":"tok-secret-1","ryid":"5"})");
    store->setFastParams("kwo", "zezuz", QJsonObject{{"jwt", "jwt-secret-2"}});
    store->addEvent(QJsonObject{{"data", QJsonObject{{"password", "pw-secret-3"}}}});
    auto normal = uploader(ET_HttpAPI::Dot_Data);
    auto fast = uploader(ET_HttpAPI::Dot_Data_Y);
    // The handler is process-wide. It is put back before the expectations run, so that collectLog
    // sees only the two uploads.
    const QtMessageHandler previous = qInstallMessageHandler(collectLog);
    normal->onUploadDots();
    fast->onUploadDots();
    waitUntil([&] { return normal->pendingBatchCount() == 0 && !fast->fastBatchPending(); });
    qInstallMessageHandler(previous);

    // The collector gets the real values ...
    EXPECT_TRUE(bodyOf(recorded(kPointPath, 1)[0])
                    .value("data")
                    .toArray()[0]
                    .toObject()
                    .value("pp1")
                    .toString()
                    .contains("tok-secret-1"));
    // ... the log only "***".
    QMutexLocker lock(&g_logMutex);
    const QString log = g_log.join('\n');
    EXPECT_TRUE(log.contains("post:"));
    EXPECT_TRUE(log.contains("***"));
    for (const char *secret : {"tok-secret-1", "jwt-secret-2", "pw-secret-3"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(ET_HttpAPITest, EmptyFastStoreSendsNothing)
{
    auto api = uploader(ET_HttpAPI::Dot_Data_Y);
    api->onUploadDots();
    EXPECT_FALSE(api->fastBatchPending());
    testsupport::processEventsFor(200);
    EXPECT_EQ(jsonArray(sim.requests(kFastPath)).size(), 0);
}

} // namespace
