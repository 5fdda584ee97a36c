// The timed points: the second each point lands on, which points are kept,
// what comes out for an announced second, and the store's lesson tag.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

#include "LogCapture.h"
#include "pendra/PDRParam.h"
#include "PendraTestSupport.h"
#include "pendra/Tool.h"

using namespace pendratest;
using pendra::PDRParam;
using pendra::Tool;

namespace {

// Stores the points as the current lesson and prepares them.
void prepare(Tool &tool, const QList<PendraPoint> &points)
{
    // The order matters: the points go into the store, beginLesson() opens the lesson they are
    // prepared for, and the filter then leaves its result in the store. Tests read it from there
    // or through the signals of tool.
    PDRParam *store = PDRParam::getInstance();
    store->setLesson(lesson(4, QStringLiteral("cw.avi")), points);
    store->beginLesson();
    tool.OnFilterOriginalPoints();
}

// The offsets are milliseconds and the second is floor(offset / 1000 + 0.5). So 12500 gives 13,
// while -2500 gives floor(-2.0) = -2: a half goes towards the later second on both sides of the
// start. -2600 gives floor(-2.1) = -3.
TEST(ToolTest, PointSecondRoundsHalvesUp)
{
    const struct
    {
        qint64 offset;
        int second;
    } cases[] = {{12400, 12}, {12600, 13}, {12500, 13}, {2500, 3}, {-2500, -2}, {-2600, -3}, {0, 0}, {499, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(Tool::PointSecond(kStart + c.offset, kStart), c.second) << "offset " << c.offset;
}

// No time overflows the second: far before the start stays before it (and
// never comes out), far after it stays after, both within an int.
TEST(ToolTest, PointSecondOfExtremeTimesKeepsTheirSide)
{
    // Subtracting times this far apart can leave the 64-bit range, which is undefined for signed
    // integers, so the sign has to be settled without relying on the plain difference.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    const struct
    {
        qint64 time;
        qint64 start;
        // Differences too large for an int end at its limits. The last two cases lie at the edges
        // of qint64 but only 2500 ms from their start, so they must still round to 3.
        int second;
    } cases[] = {{kMin, kStart, kIntMin}, {kMax, kStart, kIntMax}, {kMax, kMin, kIntMax},
                 {kMin, kMax, kIntMin},   {kMin + 2500, kMin, 3},  {kMax, kMax - 2500, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(Tool::PointSecond(c.time, c.start), c.second) << c.time << " from " << c.start;
}

TEST(ToolTest, KeepsChatAndTheListedMessagesOnly)
{
    // The content is a code, a bar and JSON. This JSON has a bar of its own, and the point ends up
    // in neither the messages nor the chat.
    const QString jsonWithBar = QStringLiteral(R"(2020201|{"body":"a|b"})");
    const QList<PendraPoint> points = {
        votePoint(12400),                   // kept: second 12
        votePoint(12600, 1000006, 1000101), // kept: second 13
        votePoint(1000, 1000007, 1000102),  // kept
        votePoint(1000, 1000101),           // kept
        votePoint(1000, 1000102),           // kept
        votePoint(1000, 1000100),           // inner code not kept
        votePoint(1000, 1000005, 1000200),  // outer code not a signalling one
        {kStart + 1000, QStringLiteral(R"(1000100|{"body":"not json"})")},
        {kStart + 1000, QStringLiteral("abc|{}")},
        {kStart + 1000, QStringLiteral("2020201 no bar")},
        {kStart + 1000, jsonWithBar},
        chatPoint(12300, QStringLiteral("one")),
        chatPoint(11700, QStringLiteral("two")),
        chatPoint(-3000, QStringLiteral("before")),
    };
    testsupport::LogCapture log;
    Tool tool;
    QSignalSpy finished(&tool, &Tool::signal_filter_original_points_finished);
    prepare(tool, points);
    // The signal has already come when prepare() returns, so the store can be read without
    // waiting.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(log.has(QStringLiteral("json error. not json")));

    const pendra::PendraMsgList msgs = PDRParam::getInstance()->pendraMsgs();
    // The first five points survive in the order they were given, not sorted by time: second 12
    // comes before the three at 1000 ms.
    ASSERT_EQ(msgs.size(), 5);
    EXPECT_EQ(msgs[0].second, 12);
    EXPECT_EQ(msgs[0].code, 1000005);
    EXPECT_EQ(msgs[0].time, kStart + 12400);
    // The content is kept whole, with its code and bar.
    EXPECT_EQ(msgs[0].content, points[0].content);
    EXPECT_EQ(msgs[1].second, 13);
    EXPECT_EQ(msgs[1].code, 1000006);
    EXPECT_EQ((QList<int>{msgs[2].code, msgs[3].code, msgs[4].code}), (QList<int>{1000007, 1000101, 1000102}));

    const pendra::ImsBySecond ims = PDRParam::getInstance()->imsBySecond();
    EXPECT_EQ(ims.keys(), (QList<int>{-3, 12}));
    // 12300 and 11700 both round to 12. They stay in input order although "two" has the earlier
    // time.
    EXPECT_EQ(ims.value(12), (QStringList{chatPoint(12300, "one").content, chatPoint(11700, "two").content}));
}

TEST(ToolTest, ASecondGivesItsChatFirstThenItsMessagesInOrder)
{
    Tool tool;
    // Four of the points round to 12: 12400, 12000, 11800 and 12100. The vote at 20000 belongs to
    // second 20 and must not come out.
    prepare(tool, {votePoint(12400), chatPoint(12000, QStringLiteral("a")), votePoint(11800, 1000101),
                   chatPoint(12100, QStringLiteral("b")), votePoint(20000)});
    QStringList order;
    QObject::connect(&tool, &Tool::signal_update_im,
                     [&](const QStringList &ims) { order << QStringLiteral("chat:%1").arg(ims.size()); });
    QObject::connect(&tool, &Tool::signal_pendra_msg,
                     [&](long type, const QString &) { order << QStringLiteral("msg:%1").arg(type); });
    tool.OnSeekPendraMsg(12);
    // Both chat texts come in one signal ahead of the messages, although a vote was first in the
    // list.
    EXPECT_EQ(order, (QStringList{"chat:2", "msg:1000005", "msg:1000101"}));
    order.clear();
    tool.OnSeekPendraMsg(13);
    // A second without points emits nothing, not even an empty chat list.
    EXPECT_TRUE(order.isEmpty());
}

TEST(ToolTest, GetBodyCodeIsZeroOnAnyError)
{
    testsupport::LogCapture log;
    // The body is a string that itself holds JSON, so the code is reached by parsing twice.
    EXPECT_EQ(Tool::GetBodyCode(QStringLiteral(R"({"body":"{\"code\":1000005}"})")), 1000005);
    EXPECT_EQ(Tool::GetBodyCode(QStringLiteral(R"({"body":"{}"})")), 0);
    EXPECT_EQ(Tool::GetBodyCode(QStringLiteral("[1]")), 0);
    EXPECT_EQ(Tool::GetBodyCode(QStringLiteral(R"({"body":"[2]"})")), 0);
    EXPECT_EQ(Tool::GetBodyCode(QStringLiteral(R"({"nobody":1})")), 0);
    // Four calls returned 0 but three lines were logged, so a zero does not always come with an
    // error line.
    EXPECT_EQ(log.linesWith(QStringLiteral("json error. ")).size(), 3);
}

TEST(ToolTest, AResultForALessonLeftOrReplacedIsDropped)
{
    PDRParam *store = PDRParam::getInstance();
    store->setLesson(lesson(4, QStringLiteral("cw.avi")), {votePoint(1000)});
    // The number returned by beginLesson() identifies the lesson. A filter takes it along in its
    // snapshot and hands it back to setPrepared(), which compares it with the current one.
    const quint64 first = store->beginLesson();
    const PDRParam::Snapshot taken = store->snapshot();
    EXPECT_EQ(taken.lesson, first);

    store->clearPoints(); // left while the filter ran
    // clearPoints() has made the number stale, so the late result is refused and the store stays
    // empty.
    EXPECT_FALSE(store->setPrepared(first, {{1, kStart, 1000005, QStringLiteral("x")}}, {}));
    EXPECT_TRUE(store->pendraMsgs().isEmpty());

    const quint64 second = store->beginLesson();
    // The old number stays invalid once another lesson has begun, so a slow filter cannot
    // overwrite the new lesson's points.
    EXPECT_FALSE(store->setPrepared(first, {{1, kStart, 1000005, QStringLiteral("x")}}, {}));
    EXPECT_TRUE(store->setPrepared(second, {{1, kStart, 1000005, QStringLiteral("y")}}, {}));
    EXPECT_EQ(store->pendraMsgs().size(), 1);
    // Beginning a lesson empties the prepared messages at once, before a new filter has delivered
    // anything.
    store->beginLesson();
    EXPECT_TRUE(store->pendraMsgs().isEmpty()) << "a new lesson replays nothing of the last one";
}

} // namespace
