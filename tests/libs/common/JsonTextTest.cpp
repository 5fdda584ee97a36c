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
        "list": [1], "object": {"id": 1}})").object();
    const struct
    {
        const char *key;
        QString text;
    } cases[] = {
        {"number", QStringLiteral("10086")},
        {"big", QStringLiteral("2147483648123")},
        {"negative", QStringLiteral("-7")},
        {"fraction", QStringLiteral("12")},
        {"text", QStringLiteral("A-100")},
        {"chinese", QStringLiteral("课程")},
        {"empty", QString()},
        {"null", QString()},
        {"missing", QString()},
        {"yes", QStringLiteral("true")},
        {"list", QString()},
        {"object", QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JsonText::of(object, c.key), c.text) << c.key;
        EXPECT_EQ(JsonText::of(object.value(QLatin1String(c.key))), c.text) << c.key;
    }
}
