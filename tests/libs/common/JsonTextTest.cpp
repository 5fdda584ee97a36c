#include "common/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using kwo::JsonText;

TEST(JsonText, NumbersAndTextsReadAsTheServerMeantThem)
{
    const QJsonObject object = QJsonDocument::fromJson(R"({
        "number": 10086, "big": 2147483648123, "negative": -7, "fraction": 12.9,
        "text": "A-100", "chinese": "课程", "empty": "", "null": null, "yes": true,
        "list": [1], "object": {"id": 1},
        "huge": 2.2e34, "hugeNegative": -1e300, "edge": 9223372036854775807, "lowest": -9223372036854775808})")
                                   .object();
    const struct
    {
        const char *key;
        QString text;
        // As an id: a boolean names nothing.
        bool idAsText = true;
    } cases[] = {
        {"number", QStringLiteral("10086")},
        {"big", QStringLiteral("2147483648123")},
        {"negative", QStringLiteral("-7")},
        // A number with a fraction names nothing: 12.9 is no id 12.
        {"fraction", QString()},
        {"text", QStringLiteral("A-100")},
        {"chinese", QStringLiteral("课程")},
        {"empty", QString()},
        {"null", QString()},
        {"missing", QString()},
        {"yes", QStringLiteral("true"), false},
        {"list", QString()},
        {"object", QString()},
        // Beyond the range of a 64-bit integer: no id.
        {"huge", QString()},
        {"hugeNegative", QString()},
        // 2^63 as a double: one past the largest 64-bit integer.
        {"edge", QString()},
        {"lowest", QStringLiteral("-9223372036854775808")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JsonText::of(object, c.key), c.text) << c.key;
        EXPECT_EQ(JsonText::of(object.value(QLatin1String(c.key))), c.text) << c.key;
        const QString id = c.idAsText ? c.text : QString();
        EXPECT_EQ(JsonText::id(object, c.key), id) << c.key;
        EXPECT_EQ(JsonText::id(object.value(QLatin1String(c.key))), id) << c.key;
    }
}
