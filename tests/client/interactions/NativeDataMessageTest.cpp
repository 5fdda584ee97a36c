// The message text that native code hands to a page, and how the arguments of
// a page call are read, and the lesson gold they add to.
#include "interactions/LessonGold.h"
#include "interactions/NativeDataMessage.h"

#include <QCoreApplication>
#include <QVariant>
#include <climits>

#include <QJsonArray>
#include <gtest/gtest.h>

// Checks the JSON messages native code sends to a page, the reading of a page call's arguments,
// and the running total of lesson gold. Messages are compared as exact text, first as plain JSON
// and then inside the script call, so key order and escaping are both fixed. The reading tests go
// through tables of good and bad input, where a value that cannot be read counts as 0. The gold
// total lives in an application property, which the last test sets before every addition and
// clears when it is done.
TEST(NativeDataMessageTest, ScriptHoldsCompactSortedJsonEscapedForASingleQuotedLiteral)
{
    const QJsonObject message = NativeDataMessage::make("paraData", QJsonObject{{"zeta", "it's"},
                                                                                {"alpha", "say \"hi\""},
                                                                                {"path", "a\\b"},
                                                                                {"name", QString::fromUtf8("张三")},
                                                                                {"count", 3}});
    // QJsonObject keeps its keys sorted, so "zeta", inserted first, comes out last and the text
    // does not depend on insertion order.
    EXPECT_EQ(NativeDataMessage::toJsonText(message),
              QString::fromUtf8("{\"action\":\"paraData\",\"data\":{\"alpha\":\"say \\\"hi\\\"\","
                                "\"count\":3,\"name\":\"张三\",\"path\":\"a\\\\b\",\"zeta\":\"it's\"}}"));
    // Backslashes are doubled before the quotes get theirs, so a JSON escape
    // \" becomes \\\" and survives the script literal.
    EXPECT_EQ(NativeDataMessage::toScript(message),
              QString::fromUtf8("receiveNativeData('{\\\"action\\\":\\\"paraData\\\",\\\"data\\\":{"
                                "\\\"alpha\\\":\\\"say \\\\\\\"hi\\\\\\\"\\\",\\\"count\\\":3,"
                                "\\\"name\\\":\\\"张三\\\",\\\"path\\\":\\\"a\\\\\\\\b\\\","
                                "\\\"zeta\\\":\\\"it\\'s\\\"}}')"));

    const QJsonObject homework = NativeDataMessage::withoutData("receiveHomework");
    // The key is left out altogether, not sent as null or as an empty object.
    EXPECT_FALSE(homework.contains("data"));
    EXPECT_EQ(NativeDataMessage::toJsonText(homework), QString("{\"action\":\"receiveHomework\"}"));
}

TEST(NativeDataMessageTest, OnlyAFirstArgumentHoldingAJsonObjectIsParsed)
{
    struct Case
    {
        const char *name;
        QVariantList arguments;
        bool parsed;
    };
    // The oversized text is well-formed JSON of 5242888 characters, 5 MiB of x plus 8 around them,
    // so only its length can get it refused.
    const Case cases[] = {
        {"no argument", {}, false},
        {"object", {QString("{\"coinsCount\":5}")}, true},
        {"only the first is read", {QString("{\"coinsCount\":5}"), QString("junk")}, true},
        {"first is junk", {QString("junk"), QString("{\"coinsCount\":5}")}, false},
        {"array", {QString("[1,2]")}, false},
        {"number", {42}, false},
        {"empty text", {QString()}, false},
        {"oversized", {QString("{\"a\":\"%1\"}").arg(QString(5 * 1024 * 1024, 'x'))}, false},
    };
    for (const Case &c : cases) {
        // A new object for each case keeps a value parsed earlier from passing for this one's.
        QJsonObject object;
        EXPECT_EQ(NativeDataMessage::parseArgument(c.arguments, &object), c.parsed) << c.name;
        if (c.parsed) {
            EXPECT_EQ(object.value("coinsCount").toInt(), 5) << c.name;
        }
    }
}

TEST(NativeDataMessageTest, NumbersAreReadFromNumbersAndNumericTexts)
{
    const QJsonObject object{{"number", 5},  {"text", "7"},           {"spaced", " 2 "}, {"word", "five"},
                             {"flag", true}, {"list", QJsonArray{1}}, {"fraction", 1.5}};
    // Blanks around a numeric text are ignored, so " 2 " reads as 2, but the boolean true gives 0
    // and not 1.
    const std::pair<const char *, double> cases[] = {
        {"number", 5}, {"text", 7}, {"spaced", 2},     {"word", 0},
        {"flag", 0},   {"list", 0}, {"fraction", 1.5}, {"missing", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NativeDataMessage::number(object, c.first), c.second) << c.first;
}

TEST(NativeDataMessageTest, IntegersAndTheLessonGoldStayWithinTheirRange)
{
    const QJsonObject object{{"fraction", 2.9}, {"negative", -2.9},   {"huge", 1e20},
                             {"tiny", -1e20},   {"hugeText", "9e99"}, {"word", "many"}};
    // Fractions are cut towards zero, so -2.9 gives -2 and not -3. Values beyond int stop at its
    // ends, also when they come as text like "9e99".
    const std::pair<const char *, int> cases[] = {
        {"fraction", 2},       {"negative", -2}, {"huge", INT_MAX}, {"tiny", INT_MIN},
        {"hugeText", INT_MAX}, {"word", 0},      {"missing", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NativeDataMessage::integer(object, c.first), c.second) << c.first;

    // An unset property counts as 0, so adding 3 gives 3. Sums stop at the ends of int: INT_MAX -
    // 1 plus 5 stays at INT_MAX instead of wrapping round.
    const struct
    {
        QVariant gold;
        int coins;
        int total;
    } golds[] = {{10, 5, 15}, {QVariant(), 3, 3}, {10, -4, 6}, {INT_MAX - 1, 5, INT_MAX}, {INT_MIN + 1, -5, INT_MIN}};
    for (const auto &g : golds) {
        qApp->setProperty("lessonGoldNum", g.gold);
        EXPECT_EQ(LessonGold::add(g.coins), g.total);
        // The new total is both returned and stored, and the next addition starts from the stored
        // one.
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), g.total);
    }
    // The property belongs to the whole process; left alone, it would hand INT_MIN from the last
    // case to later tests.
    qApp->setProperty("lessonGoldNum", QVariant());
}
