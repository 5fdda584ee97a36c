#pragma once

#include <QtGlobal>

#include <optional>

class QJsonValue;
class QString;
class QVariant;

namespace kwo {

// Numbers that messages and replies carry, read as whole numbers within the
// range their use allows before any arithmetic or conversion is done with
// them. A JSON number is a double: converting one outside the range of the
// integer it becomes is undefined, so the range is checked first.
class WholeNumber
{
public:
    // The whole number d is, when it is one within the range of qint64: a
    // number with a fraction is none (30001.5 names no 30001), nor is NaN.
    static std::optional<qint64> of(double d);
    // A whole number within [min, max] given as a number or as decimal
    // text; nothing for a fraction, a number out of the range, other text,
    // a boolean, null, an array or an object.
    static std::optional<qint64> of(const QJsonValue &value, qint64 min, qint64 max);
    static std::optional<qint64> of(const QVariant &value, qint64 min, qint64 max);

private:
    static std::optional<qint64> ofText(const QString &text, qint64 min, qint64 max);
};

} // namespace kwo
