#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>

// The message that native code sends to an interaction page:
// {"action": ..., "data": {...}} handed to the page's receiveNativeData as one
// string argument holding the compact JSON text.
class NativeDataMessage
{
public:
    static QJsonObject make(const QString &action, const QJsonObject &data);
    // A message without a "data" member (e.g. "receiveHomework").
    static QJsonObject withoutData(const QString &action);

    // Compact JSON, members in key order, non-ASCII written as characters.
    static QString toJsonText(const QJsonObject &message);
    // The script "receiveNativeData('<text>')" with the text escaped for a
    // single-quoted script literal.
    static QString toScript(const QJsonObject &message);

    // The JSON object carried by the first argument of a page call. False
    // when there is no argument or it is not a JSON object text.
    static bool parseArgument(const QVariantList &arguments, QJsonObject *object);
    // A number member that a page may also send as a numeric string; any
    // other type reads as 0.
    static double number(const QJsonObject &object, const QString &key);
    // The same number as an int: fractions cut toward zero, values beyond
    // the int range held at its ends.
    static int integer(const QJsonObject &object, const QString &key);
};
