/*
 * Makes signalling payloads legible by expanding JSON that was packed into strings inside other
 * JSON. The text up to the first bar is kept as it is, and the rest is parsed, unfolded
 * recursively and written compactly.
 */
#include "BrokerText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// A JSON value with every string that holds a JSON object or array (a
// message body carried as text) replaced by that value.
QJsonValue unfolded(const QJsonValue &value, int depth = 0)
{
    // Each object, array or unpacked string adds one level; anything deeper than 8 is left as it
    // stands, which bounds the recursion.
    if (depth > 8)
        return value;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.startsWith('{') || text.startsWith('[')) {
            const QJsonDocument inner = QJsonDocument::fromJson(text.toUtf8());
            // A member holding the text {"a":1} becomes an object with a = 1. Text that only looks
            // like JSON fails to parse and is returned untouched, spaces included.
            if (inner.isObject())
                return unfolded(inner.object(), depth + 1);
            if (inner.isArray())
                return unfolded(inner.array(), depth + 1);
        }
        return value;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            *it = unfolded(*it, depth + 1);
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(unfolded(item, depth + 1));
        return array;
    }
    return value;
}

} // namespace

std::string readable(const std::string &payload)
{
    const size_t bar = payload.find('|');
    const QJsonDocument body = QJsonDocument::fromJson(
        QByteArray::fromStdString(bar == std::string::npos ? payload : payload.substr(bar + 1)));
    // A body that is not JSON gives the whole payload back unchanged.
    if (body.isNull())
        return payload;
    const QJsonValue value = unfolded(body.isObject() ? QJsonValue(body.object()) : QJsonValue(body.array()));
    const QJsonDocument again = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return (bar == std::string::npos ? std::string() : payload.substr(0, bar + 1))
           + again.toJson(QJsonDocument::Compact).toStdString();
}
