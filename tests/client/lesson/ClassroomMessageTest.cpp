// Reading the teacher side's classroom messages: what is taken, what is
// turned away (with the bounds on size and nesting), and the unwrapping of
// a recorded lesson's point.
#include "lesson/ClassroomMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives balanced, valid JSON: nested(2) is "[[]]". A refusal is therefore due to the depth and not
// to the syntax.
QString nested(int depth)
{
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

// Goes through parse() with good and bad texts. A refused text must leave the code at 0 and give
// an error, a taken one must leave the error empty.
TEST(ClassroomMessage, TakesAnObjectWithCodeAndData)
{
    struct Case
    {
        QString text;
        bool taken;
        int code;
    };
    // The enclosing object counts as one level, so MaxDepth - 1 arrays inside it reach the limit
    // exactly; tooDeep has one array more.
    const QString deepest =
        QStringLiteral("{\"code\":1000005,\"data\":%1}").arg(nested(ClassroomMessage::MaxDepth - 1));
    const QString tooDeep = QStringLiteral("{\"code\":1000005,\"data\":%1}").arg(nested(ClassroomMessage::MaxDepth));
    // The data text alone fills MaxBytes, so the object around it pushes the message over the
    // limit.
    const QString large =
        QStringLiteral("{\"code\":1000005,\"data\":\"%1\"}").arg(QString(ClassroomMessage::MaxBytes, QLatin1Char('a')));
    const Case cases[] = {
        {R"({"code":1000005,"data":{"questionId":"q1"}})", true, 1000005},
        {R"({"code":1000106,"data":null})", true, 1000106},
        {R"({"code":"1000005","data":{}})", true, 0}, // a code that is not a number reads as 0
        {R"({"code":1000005})", false, 0},
        {R"({"data":{}})", false, 0},
        {R"([{"code":1000005,"data":{}}])", false, 0},
        {"not json", false, 0},
        {"", false, 0},
        {R"({"code":1000005,"data":{"text":"[[[[{{{{"}})", true, 1000005}, // brackets in text do not nest
        {deepest, true, 1000005},
        {tooDeep, false, 0},
        {large, false, 0},
    };
    for (const Case &c : cases) {
        // New for each case, so that a code of 0 after a refusal cannot be hidden by the value of
        // the case before.
        ClassroomMessage message;
        QString error;
        EXPECT_EQ(ClassroomMessage::parse(c.text, &message, &error), c.taken) << c.text.left(80).toStdString();
        EXPECT_EQ(message.code, c.code) << c.text.left(80).toStdString();
        EXPECT_EQ(error.isEmpty(), c.taken) << c.text.left(80).toStdString();
    }
    ClassroomMessage message;
    // The error argument may be left out. This call also checks that the data itself is kept, not
    // just the code.
    ASSERT_TRUE(ClassroomMessage::parse(R"({"code":1000005,"data":{"questionId":"q1"}})", &message));
    EXPECT_EQ(message.data.toObject().value("questionId").toString(), "q1");
}

// The number is read as a classroom code once, with the message: a number
// that is no code, or no whole number of the int range, stays no code.
TEST(ClassroomMessage, ReadsTheCodeAsAClassroomCode)
{
    const struct
    {
        const char *text;
        // Empty when the number is not a known code. For the value past 2^32, cutting it to 32
        // bits would wrongly give VoteStart.
        std::optional<ClassroomCode> known;
    } cases[] = {
        {R"({"code":1000005,"data":{}})", ClassroomCode::VoteStart},
        {R"({"code":1000005.0,"data":{}})", ClassroomCode::VoteStart},
        {R"({"code":1050009,"data":[]})", ClassroomCode::VoiceTalk},
        {R"({"code":1000022,"data":{}})", std::nullopt},
        {R"({"code":"1000005","data":{}})", std::nullopt},
        {R"({"code":1000005.5,"data":{}})", std::nullopt},
        {R"({"code":4295967301,"data":{}})", std::nullopt}, // 1000005 past 2^32
        {R"({"code":-1000005,"data":{}})", std::nullopt},
    };
    for (const auto &c : cases) {
        ClassroomMessage message;
        // An unknown code is no reason to refuse the message: parse() succeeds for every row, and
        // only known stays empty.
        ASSERT_TRUE(ClassroomMessage::parse(QString::fromUtf8(c.text), &message)) << c.text;
        EXPECT_EQ(message.known, c.known) << c.text;
    }
}

// The ids of a message go into requests, properties and the log: only
// short plain ids are taken, whatever the member ending in "Id".
TEST(ClassroomMessage, TakesOnlyShortPlainIds)
{
    // Exactly at the limit and still taken; a case below adds one character and must be refused.
    const QString longest(ClassroomMessage::MaxIdChars, QLatin1Char('7'));
    // Goes through QJsonDocument so that quotes and line breaks are escaped. The text is then
    // valid JSON, and a refusal comes from the id itself.
    const auto withId = [](const QString &name, const QJsonValue &id) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"code", 1000013}, {"data", QJsonObject{{name, id}}}})
                                     .toJson(QJsonDocument::Compact));
    };
    struct Case
    {
        QString name;
        QJsonValue id;
        bool taken;
    };
    // Numbers and empty texts pass as ids. The name of the member decides whether the rule
    // applies: 500 characters are fine in studentName, which does not end in "Id".
    const Case cases[] = {
        {"logId", longest, true},
        {"logId", "", true},
        {"logId", 9007199254740991.0, true},
        {"handLogId", "a-1_B.2:x", true},
        {"logId", longest + "7", false},
        {"logId", QString(900 * 1024, QLatin1Char('1')), false},
        {"handLogId", "12 34", false},
        {"exciseLogId", "12\"34", false},
        {"interactLogId", "12'34", false},
        {"qvzStudentId", QStringLiteral("12\n34"), false},
        {"logId", QStringLiteral("编号"), false},
        {"studentName", QString(500, QLatin1Char('a')), true}, // not an id
    };
    for (const Case &c : cases) {
        ClassroomMessage message;
        QString error;
        EXPECT_EQ(ClassroomMessage::parse(withId(c.name, c.id), &message, &error), c.taken)
            << c.name.toStdString() << " " << c.id.toVariant().toString().left(40).toStdString();
        if (!c.taken) {
            // The error has to name the member, which also shows that the id was the cause of the
            // refusal.
            EXPECT_TRUE(error.contains(c.name)) << error.toStdString();
        }
    }
}

TEST(ClassroomMessage, CountsNestingOutsideStrings)
{
    // Object, array and object make 3; the closing brackets inside the text do not count.
    EXPECT_EQ(ClassroomMessage::nestingDepth(R"({"a":[{"b":"]]}}"}]})", 10), 3);
    // The escaped quote does not end the text, so the three brackets after it are still inside and
    // the depth stays 1.
    EXPECT_EQ(ClassroomMessage::nestingDepth(R"({"a":"\"[[[\""})", 10), 1);
    // Counting ends one level past the limit: 100 levels with a limit of 10 give 11, enough to
    // tell that it was exceeded.
    EXPECT_EQ(ClassroomMessage::nestingDepth(nested(100).toUtf8(), 10), 11);
    // Closing brackets without a partner do not take the depth below zero, or the last "[" would
    // not bring it to 1.
    EXPECT_EQ(ClassroomMessage::nestingDepth("]]]][", 10), 1);
}

// A point is a code, a bar and an object whose body is the message as text. Only the first bar
// separates, so "a|b" comes through whole; without a bar, or with a body that is not text, the
// point is refused.
TEST(ClassroomMessage, UnwrapsARecordedPoint)
{
    struct Case
    {
        QString point;
        bool taken;
        QString message;
    };
    const Case cases[] = {
        {R"(1000005|{"body":"{\"code\":1000005,\"data\":{}}"})", true, R"({"code":1000005,"data":{}})"},
        {R"(1000005|{"body":"a|b","other":1})", true, "a|b"},
        {R"(1000005{"body":"x"})", false, QString()},
        {R"(1000005|{"body":{"code":1}})", false, QString()},
        {R"(1000005|{"text":"x"})", false, QString()},
        {"1000005|not json", false, QString()},
        {QStringLiteral("1000005|{\"body\":%1}").arg(nested(ClassroomMessage::MaxDepth + 1)), false, QString()},
    };
    for (const Case &c : cases) {
        // Starts empty for each case, as a refused point must leave it empty.
        QString message;
        EXPECT_EQ(ClassroomMessage::unwrapRecorded(c.point, &message), c.taken) << c.point.left(80).toStdString();
        EXPECT_EQ(message, c.message) << c.point.left(80).toStdString();
    }
}

} // namespace
