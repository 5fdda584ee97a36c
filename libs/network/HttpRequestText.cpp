/*
 * Stateless helpers for request text: queryText runs each value through valueText before
 * percent-encoding it, so a nested array or object travels as compact JSON inside one parameter.
 */
#include "network/HttpRequestText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

QString HttpRequestText::valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Double:
    case QJsonValue::Bool: {
        // A scalar's JSON form, as written inside a one-element array.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Cuts the array's brackets: "[3.5]" has 5 characters, so mid(1, 3) leaves "3.5".
        return QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

QByteArray HttpRequestText::queryText(const QJsonObject &params)
{
    QByteArray text;
    for (auto it = params.begin(); it != params.end(); ++it) {
        // Every pair adds at least "=", even with an empty key and value, so text is empty only
        // before the first pair.
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(it.key());
        text += '=';
        text += QUrl::toPercentEncoding(valueText(it.value()));
    }
    return text;
}

QJsonObject HttpRequestText::merged(const QJsonObject &request, const QJsonObject &common)
{
    // Inserting into this copy leaves the caller's request unchanged.
    QJsonObject out = request;
    for (auto it = common.begin(); it != common.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
