/*
 * Loads recorded chat lines and classroom messages into a timeline, moves it as a playing video
 * would, and checks what it hands out. Points carry absolute times in milliseconds, while the
 * timeline is moved by offsets from the lesson's start. A recorder connected before the moves
 * turns each signal into a short string, so that one list shows both the order and the grouping of
 * the signals. Playing on goes through advanceTo and jumps go through seekTo, which treat passed
 * points differently. The list of interactions and the reading of message codes are checked
 * without the recorder.
 */
#include <playback/PlayBackTimeline.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using playback::PlayBackTimeline;

namespace {

constexpr qint64 kStart = 1700000000000;

// A recorded classroom message point: outer code, then the message whose
// "code" is the inner code.
PlayBackPoint message(qint64 offsetMs, int innerCode, int outerCode = 1000100)
{
    // The quotes stay escaped because this JSON goes inside another JSON string. message(1000,
    // 1000005) gives 1000100|{"body":"{\"code\":1000005,\"data\":{}}"}.
    const QString inner = QStringLiteral(R"({\"code\":%1,\"data\":{}})").arg(innerCode);
    return {kStart + offsetMs, QStringLiteral(R"(%1|{"body":"%2"})").arg(outerCode).arg(inner)};
}

// The text goes in unescaped, so it must hold no quote or backslash; the recorder also cuts it at
// the next backslash.
PlayBackPoint chat(qint64 offsetMs, const QString &text)
{
    return {kStart + offsetMs,
            QStringLiteral(R"(2020201|{"body":"{\"text\":\"%1\"}","user":{"id":"u1","name":"A","role":1}})").arg(text)};
}

// Everything the timeline handed out, in order, as short strings.
class Recorder
{
public:
    // The connections capture this and have no context object, so they last as long as the
    // timeline. Declare the recorder after the timeline and keep it in place while signals can
    // come.
    explicit Recorder(PlayBackTimeline &t)
    {
        QObject::connect(&t, &PlayBackTimeline::chatCleared, [this] { events << "clear"; });
        QObject::connect(&t, &PlayBackTimeline::chatLines, [this](const QStringList &lines) {
            QStringList texts;
            // Cuts the text out of the raw line: all that follows \"text\":\" and then up to the
            // next backslash. One signal makes one event however many lines it brings, so
            // "chat:a,b" means both came together.
            for (const QString &line : lines)
                texts << line.section(QStringLiteral("\\\"text\\\":\\\""), 1).section('\\', 0, 0);
            events << "chat:" + texts.join(',');
        });
        QObject::connect(&t, &PlayBackTimeline::classroomMessage, [this](long type, const QString &body) {
            events << QStringLiteral("msg:%1").arg(type);
            bodies << body;
        });
    }
    // Empties only the events; the bodies pile up over the whole test, so index 0 stays the first
    // message handed out.
    QStringList take()
    {
        QStringList out = events;
        events.clear();
        return out;
    }
    QStringList events;
    QStringList bodies;
};

TEST(PlayBackTimeline, HandsOutPointsOnceAsTheVideoPassesThem)
{
    PlayBackTimeline timeline;
    Recorder rec(timeline);
    timeline.load(kStart,
                  {chat(500, "a"), chat(600, "b"), message(1000, 1000005), chat(1000, "c"), message(5000, 1000006)});
    EXPECT_EQ(timeline.chatCount(), 3);
    EXPECT_EQ(timeline.messageCount(), 2);

    timeline.advanceTo(400);
    EXPECT_TRUE(rec.take().isEmpty());
    timeline.advanceTo(700);
    EXPECT_EQ(rec.take(), QStringList({"chat:a,b"}));
    // A message keeps its place among the chat lines of the same moment.
    timeline.advanceTo(1000);
    EXPECT_EQ(rec.take(), QStringList({"msg:1000005", "chat:c"}));
    // The whole recorded text is passed on.
    EXPECT_EQ(rec.bodies.value(0), message(1000, 1000005).content);
    // Going back a little (a late position report) hands out nothing again.
    timeline.advanceTo(900);
    timeline.advanceTo(1000);
    EXPECT_TRUE(rec.take().isEmpty());
    // A jump over several points hands them all out.
    timeline.advanceTo(60000);
    EXPECT_EQ(rec.take(), QStringList({"msg:1000006"}));
}

TEST(PlayBackTimeline, OrdersPointsByTimeAndPutsEarlyOnesAtTheStart)
{
    PlayBackTimeline timeline;
    Recorder rec(timeline);
    timeline.load(kStart, {chat(3000, "late"), chat(-5000, "before"), chat(1000, "x"), chat(1000, "y")});
    timeline.advanceTo(0);
    EXPECT_EQ(rec.take(), QStringList({"chat:before"}));
    timeline.advanceTo(3000);
    // Lines of different moments passed in one step come in a single signal, and x and y, which
    // share a time, keep their loading order.
    EXPECT_EQ(rec.take(), QStringList({"chat:x,y,late"}));
}

// Times at the ends of the clock are held to the media: one long before the
// start comes out at the start, one long after the end is an interaction at
// the end, and no jump second goes negative.
TEST(PlayBackTimeline, ExtremeTimesAreHeldToTheMedia)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // The last jump second is the media's length: (kMin + 21000) - (kMin + 1000) is 20000 ms, so
    // 20. With an end of 0 there is no length to hold to, and the second stops at the largest int.
    const struct
    {
        const char *name;
        qint64 start;
        qint64 end;
        int lastSeek;
    } cases[] = {
        {"ten-second media", kStart, kStart + 10000, 10},
        {"end unknown", kStart, 0, std::numeric_limits<int>::max()},
        {"start far back", kMin + 1000, kMin + 21000, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlayBackTimeline timeline;
        Recorder rec(timeline);
        timeline.load(c.start,
                      {{kMin, chat(0, "before").content},
                       {kMax, message(0, 1000005).content},
                       {kMin, message(0, 1000007).content}},
                      c.end);
        timeline.advanceTo(0);
        // Both points at kMin come out at offset 0 in loading order; the one at kMax is still
        // ahead.
        EXPECT_EQ(rec.take(), QStringList({"chat:before", "msg:1000007"}));
        const QJsonArray points = timeline.breakpoints();
        ASSERT_EQ(points.size(), 2);
        EXPECT_EQ(points.at(0).toObject().value("seekTime").toInt(), 0);
        EXPECT_EQ(points.at(1).toObject().value("msgType").toInt(), 1000005);
        EXPECT_EQ(points.at(1).toObject().value("seekTime").toInt(), c.lastSeek);
    }
}

TEST(PlayBackTimeline, DropsPointsItCannotRead)
{
    PlayBackTimeline timeline;
    // Six of the eight points are dropped. The last two stay, one message and one chat line, so a
    // bad point does not stop the loading of those after it.
    const QList<PlayBackPoint> points = {
        {kStart, QStringLiteral("no bar at all")},
        {kStart, QStringLiteral("abc|{}")},
        {kStart, QStringLiteral("1234567|{}")},                         // unknown outer code
        {kStart, QStringLiteral(R"(1000100|{"body":"not json"})")},     // body is no JSON
        {kStart, QStringLiteral(R"(1000100|{"body":"{\"data\":1}"})")}, // no inner code
        {kStart, QStringLiteral("1000101|[1,2]")},                      // not an object
        message(0, 1000102, 1000102),
        chat(0, "kept"),
    };
    timeline.load(kStart, points);
    EXPECT_EQ(timeline.messageCount(), 1);
    EXPECT_EQ(timeline.chatCount(), 1);
}

TEST(PlayBackTimeline, SeekRebuildsTheChatAndSkipsPassedMessages)
{
    PlayBackTimeline timeline;
    Recorder rec(timeline);
    timeline.load(kStart,
                  {chat(500, "a"), message(1000, 1000005), chat(1200, "b"), chat(2000, "c"), message(5000, 1000006)});
    timeline.seekTo(1500);
    // The clear comes first, then the chat up to 1500 ms in one signal. The message at 1000 ms was
    // jumped over and is not handed out.
    EXPECT_EQ(rec.take(), QStringList({"clear", "chat:a,b"}));
    timeline.advanceTo(2500);
    EXPECT_EQ(rec.take(), QStringList({"chat:c"}));

    // Back to the beginning: the chat is emptied, and what lies ahead comes
    // out again as the video plays on.
    timeline.seekTo(0);
    // No chat lies at or before 0, so no empty list of lines follows the clear.
    EXPECT_EQ(rec.take(), QStringList({"clear"}));
    timeline.advanceTo(1000);
    // Unlike a small step back with advanceTo, a seek back makes the points ahead due again.
    EXPECT_EQ(rec.take(), QStringList({"chat:a", "msg:1000005"}));
}

TEST(PlayBackTimeline, BreakpointsListTheInteractionsInTimeOrder)
{
    PlayBackTimeline timeline;
    // Four of these eight points are listed; 1000006, 1000102, 1000106 and the chat line are not.
    // 65400 ms gives second 65, shown as 01:05, and 3661000 ms gives 3661, where the hour is shown
    // too.
    timeline.load(kStart,
                  {message(3661000, 1000105), message(65400, 1000005), message(70000, 1000006), message(1000, 1000007),
                   message(2000, 1000101, 1000101), message(3000, 1000102), message(4000, 1000106), chat(5000, "x")});
    const QJsonArray points = timeline.breakpoints();
    ASSERT_EQ(points.size(), 4);
    const struct
    {
        int type;
        const char *shown;
        int seek;
    } expected[] = {{1000007, "00:01", 1}, {1000101, "00:02", 2}, {1000005, "01:05", 65}, {1000105, "01:01:01", 3661}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject p = points.at(i).toObject();
        EXPECT_EQ(p.value("msgType").toInt(), expected[i].type);
        EXPECT_EQ(p.value("showTime").toString(), QString(expected[i].shown));
        EXPECT_EQ(p.value("seekTime").toInt(), expected[i].seek);
    }
}

TEST(PlayBackTimeline, InnerCodeReadsTheMessageInsideTheBody)
{
    // The JSON comes here without the outer code and its bar. The body must be a string that
    // itself holds JSON with a numeric code; a code in quotes, a body that is an object, and
    // broken or empty text all give 0.
    const struct
    {
        const char *json;
        int code;
    } cases[] = {
        {R"({"body":"{\"code\":1000005,\"data\":{}}"})", 1000005},
        {R"({"body":"{\"code\":\"1000005\"}"})", 0},
        {R"({"body":{"code":1000005}})", 0},
        {R"({"body":"{broken"})", 0},
        {"not json", 0},
        {"", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PlayBackTimeline::innerCode(QString::fromUtf8(c.json)), c.code);
    }
}

TEST(PlayBackTimeline, ClearForgetsEverything)
{
    PlayBackTimeline timeline;
    Recorder rec(timeline);
    timeline.load(kStart, {chat(0, "a"), message(10, 1000005)});
    timeline.clear();
    EXPECT_EQ(timeline.chatCount(), 0);
    EXPECT_TRUE(timeline.breakpoints().isEmpty());
    timeline.advanceTo(100000);
    // The recorder was already connected when clear ran, so this also shows that clear sends no
    // chatCleared signal.
    EXPECT_TRUE(rec.take().isEmpty());
}

} // namespace
