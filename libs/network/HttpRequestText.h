#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Turns the JSON objects handed to the school API operator into the texts
// of a request: parameter values, the percent-encoded query or form text,
// and the merge with the common parameters.
class HttpRequestText
{
public:
    // A string as it is; a number or boolean in its JSON form ("42", "3.5",
    // "true"); an array or object as compact JSON; null and undefined empty.
    static QString valueText(const QJsonValue &value);
    // "key=value&key=value" in the object's (sorted) key order, keys and
    // values percent-encoded; empty for an empty object. No leading "?".
    static QByteArray queryText(const QJsonObject &params);
    // request with every key of common inserted; common wins on a clash.
    static QJsonObject merged(const QJsonObject &request, const QJsonObject &common);
};
