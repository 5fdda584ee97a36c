/*
 * Turns doubles, decimal text, JSON values and variants into a qint64 or nothing. The overloads
 * that take a range pick the conversion by the stored type, then pass the result through within(),
 * so the range is compared on integers.
 */
#include "common/WholeNumber.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <cmath>
#include <limits>

namespace kwo {

namespace {
// 2^63: the doubles in [-2^63, 2^63) convert to qint64.
constexpr double kInt64Bound = 9223372036854775808.0;

// An empty n stays empty, so a failed conversion can be passed straight in.
std::optional<qint64> within(std::optional<qint64> n, qint64 min, qint64 max)
{
    if (n && *n >= min && *n <= max)
        return n;
    return std::nullopt;
}
} // namespace

std::optional<qint64> WholeNumber::of(double d)
{
    // NaN fails both comparisons.
    if (!(d >= -kInt64Bound && d < kInt64Bound) || std::trunc(d) != d)
        return std::nullopt;
    // The cast is defined here: 2^63 itself was refused, being one above the largest qint64.
    return static_cast<qint64>(d);
}

std::optional<qint64> WholeNumber::ofText(const QString &text, qint64 min, qint64 max)
{
    bool ok = false;
    // Base 10 is fixed, so "0x10" fails and "010" is 10. Text too large for qint64 clears ok.
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? within(n, min, max) : std::nullopt;
}

std::optional<qint64> WholeNumber::of(const QJsonValue &value, qint64 min, qint64 max)
{
    if (value.isDouble())
        return within(of(value.toDouble()), min, max);
    if (value.isString())
        return ofText(value.toString(), min, max);
    return std::nullopt;
}

std::optional<qint64> WholeNumber::of(const QVariant &value, qint64 min, qint64 max)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return within(of(value.toDouble()), min, max);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return within(value.toLongLong(), min, max);
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong n = value.toULongLong();
        // Checked before the cast, which would turn 2^64 - 1 into -1.
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return within(qint64(n), min, max);
    }
    case QMetaType::QString:
        return ofText(value.toString(), min, max);
    case QMetaType::QJsonValue:
        return of(value.toJsonValue(), min, max);
    default:
        return std::nullopt;
    }
}

} // namespace kwo
