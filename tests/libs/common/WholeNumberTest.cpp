#include "common/WholeNumber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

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
    const qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_EQ(WholeNumber::of(QVariant(qulonglong(max) + 1), 0, max), std::nullopt);
    EXPECT_EQ(WholeNumber::of(QVariant(max), 0, max), max);
    EXPECT_EQ(WholeNumber::of(QVariant(-3), -5, 5), -3);
}

// Ids and kinds as messages and replies carry them, read within the range of
// an id (1 up to 64 bits) and of a small kind (1..6), as JSON numbers, as
// text and as the variants Qt makes of both: a number with a fraction is no
// whole number, whatever its whole part, and names nothing.
TEST(WholeNumber, AFractionIsNoWholeNumber)
{
    const qint64 maxId = std::numeric_limits<qint64>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *name;
        QJsonValue value;
        std::optional<qint64> asId;
        std::optional<qint64> asKind;
    } cases[] = {
        {"student id", 30001, 30001, {}},
        {"student id with a fraction", 30001.5, {}, {}},
        {"student id with a fraction as text", "30001.5", {}, {}},
        {"student id as text", "30001", 30001, {}},
        {"kind", 4, 4, 4},
        {"kind with a fraction", 4.6, {}, {}},
        {"kind just below a whole", 4.999999, {}, {}},
        {"kind as text with a fraction", "4.6", {}, {}},
        {"negative", -4, {}, {}},
        {"negative with a fraction", -0.5, {}, {}},
        {"huge", 1e300, {}, {}},
        {"huge negative", -1e300, {}, {}},
        {"huge as text", "1e300", {}, {}},
        {"not a number", nan, {}, {}},
        {"infinite", inf, {}, {}},
        {"not a number as text", "NaN", {}, {}},
        {"infinite as text", "inf", {}, {}},
        {"2^63", 9223372036854775808.0, {}, {}},
        {"largest double below 2^63", 9223372036854774784.0, qint64(9223372036854774784), {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WholeNumber::of(c.value, 1, maxId), c.asId) << c.name;
        EXPECT_EQ(WholeNumber::of(c.value.toVariant(), 1, maxId), c.asId) << c.name;
        EXPECT_EQ(WholeNumber::of(c.value, 1, 6), c.asKind) << c.name;
        EXPECT_EQ(WholeNumber::of(c.value.toVariant(), 1, 6), c.asKind) << c.name;
    }
    EXPECT_EQ(WholeNumber::of(nan), std::nullopt);
    EXPECT_EQ(WholeNumber::of(inf), std::nullopt);
    EXPECT_EQ(WholeNumber::of(30001.5), std::nullopt);
    EXPECT_EQ(WholeNumber::of(-12.9), std::nullopt);
    EXPECT_EQ(WholeNumber::of(-12.0), -12);
}
