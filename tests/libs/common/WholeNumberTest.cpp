#include "common/WholeNumber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <gtest/gtest.h>

using kwo::WholeNumber;

// The values a message may carry, read within 1..100 as a JSON value and as
// the variant Qt makes of it: only whole numbers inside the range are taken.
TEST(WholeNumber, OnlyWholeNumbersWithinTheRangeAreTaken)
{
    const QJsonObject object = QJsonDocument::fromJson(R"({
        "low": 1, "high": 100, "text": "42", "below": 0, "above": 101,
        "fraction": 12.5, "int32": 2147483648, "huge": 1e300, "hugeNegative": -1e300, "int64": 9223372036854775807,
        "longText": "99999999999999999999", "word": "ten", "spaced": "4 2", "yes": true, "null": null,
        "list": [5], "object": {"n": 5}})")
                                   .object();
    const struct
    {
        const char *key;
        std::optional<qint64> value;
    } cases[] = {
        {"low", 1},     {"high", 100}, {"text", 42},         {"below", {}}, {"above", {}},    {"fraction", {}},
        {"int32", {}},  {"huge", {}},  {"hugeNegative", {}}, {"int64", {}}, {"longText", {}}, {"word", {}},
        {"spaced", {}}, {"yes", {}},   {"null", {}},         {"list", {}},  {"object", {}},   {"missing", {}},
    };
    for (const auto &c : cases) {
        const QJsonValue value = object.value(QLatin1String(c.key));
        EXPECT_EQ(WholeNumber::of(value, 1, 100), c.value) << c.key;
        EXPECT_EQ(WholeNumber::of(value.toVariant(), 1, 100), c.value) << c.key;
    }
}

TEST(WholeNumber, TheEndsOfTheSixtyFourBitRange)
{
    EXPECT_EQ(WholeNumber::of(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(WholeNumber::of(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(WholeNumber::of(9223372036854774784.0), qint64(9223372036854774784));
    EXPECT_EQ(WholeNumber::truncated(-12.9), -12);
    EXPECT_EQ(WholeNumber::truncated(2.2e34), std::nullopt);
    const qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_EQ(WholeNumber::of(QVariant(qulonglong(max) + 1), 0, max), std::nullopt);
    EXPECT_EQ(WholeNumber::of(QVariant(max), 0, max), max);
    EXPECT_EQ(WholeNumber::of(QVariant(-3), -5, 5), -3);
}
