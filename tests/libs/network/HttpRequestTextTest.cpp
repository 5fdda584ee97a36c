/*
 * Pins how JSON values become request text: one value as plain text, an object as a query string,
 * and two objects merged into one. The tests call the functions directly, so they need neither a
 * server nor an event loop.
 */
#include "network/HttpRequestText.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(HttpRequestText, ValuesAreWrittenInTheirJsonForm)
{
    struct Case
    {
        QJsonValue value;
        const char *text;
    };
    // Null and undefined give the same empty text as an empty string. 1234567890123 does not fit
    // 32 bits and must still come out in full, without an exponent.
    const Case cases[] = {
        {QJsonValue("plain text"), "plain text"},
        {QJsonValue(""), ""},
        {QJsonValue(42), "42"},
        {QJsonValue(-7), "-7"},
        {QJsonValue(3.5), "3.5"},
        {QJsonValue(1234567890123.0), "1234567890123"},
        {QJsonValue(true), "true"},
        {QJsonValue(false), "false"},
        {QJsonValue(QJsonArray{1, "a"}), "[1,\"a\"]"},
        {QJsonValue(QJsonObject{{"k", 1}}), "{\"k\":1}"},
        {QJsonValue(QJsonValue::Null), ""},
        {QJsonValue(QJsonValue::Undefined), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpRequestText::valueText(c.value).toStdString(), c.text);
}

TEST(HttpRequestText, QueryTextIsSortedAndEncodedWithoutLeadingMark)
{
    EXPECT_EQ(HttpRequestText::queryText({}), QByteArray());
    EXPECT_EQ(HttpRequestText::queryText(QJsonObject{{"b", "2"}, {"a", "1"}}), QByteArray("a=1&b=2"));
    // A space becomes %20 and a literal plus %2B, so no plus is left to be read as a space.
    EXPECT_EQ(HttpRequestText::queryText(QJsonObject{{"k y", "a+b/c?"}, {"e", ""}}),
              QByteArray("e=&k%20y=a%2Bb%2Fc%3F"));
}

TEST(HttpRequestText, MergeLetsTheCommonParametersWin)
{
    const QJsonObject request{{"a", 1}, {"both", "request"}};
    const QJsonObject common{{"both", "common"}, {"c", true}};
    EXPECT_EQ(HttpRequestText::merged(request, common), (QJsonObject{{"a", 1}, {"both", "common"}, {"c", true}}));
    EXPECT_EQ(HttpRequestText::merged({}, common), common);
    EXPECT_EQ(HttpRequestText::merged(request, {}), request);
}
