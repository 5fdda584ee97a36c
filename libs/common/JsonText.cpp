/*
 * Reads JSON values as text, sending numbers through WholeNumber and everything else through
 * QVariant. The overloads with a key look the member up first; a missing one gives an undefined
 * value, which reads empty.
 */
#include "common/JsonText.h"

#include "common/WholeNumber.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace kwo {

QString JsonText::of(const QJsonValue &value)
{
    if (value.isDouble()) {
        const std::optional<qint64> whole = WholeNumber::of(value.toDouble());
        return whole ? QString::number(*whole) : QString();
    }
    return value.toVariant().toString();
}

QString JsonText::of(const QJsonObject &object, const char *key)
{
    return of(object.value(QLatin1String(key)));
}

QString JsonText::id(const QJsonValue &value)
{
    return value.isDouble() || value.isString() ? of(value) : QString();
}

QString JsonText::id(const QJsonObject &object, const char *key)
{
    return id(object.value(QLatin1String(key)));
}

} // namespace kwo
