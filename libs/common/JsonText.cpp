#include "common/JsonText.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace kwo {

QString JsonText::of(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(static_cast<qint64>(value.toDouble()));
    return value.toVariant().toString();
}

QString JsonText::of(const QJsonObject &object, const char *key)
{
    return of(object.value(QLatin1String(key)));
}

} // namespace kwo
