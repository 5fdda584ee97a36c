#pragma once

#include <QString>

class QJsonObject;
class QJsonValue;

namespace kwo {

// Values of the school server's JSON answers read as text.
class JsonText
{
public:
    // A value the server may send as a number or as text (ids, most of all):
    // a whole number in decimal (empty when it has a fraction, so that 30001.5
    // names nobody, or when it lies beyond the range of a 64-bit integer),
    // anything else as Qt gives it as text (empty when it is missing, null,
    // an array or an object).
    static QString of(const QJsonValue &value);
    // The same for the member key of object.
    static QString of(const QJsonObject &object, const char *key);
    // An id that a message names an object by: a number or a text, read as
    // `of` reads it. Anything else names nothing and reads empty (a boolean
    // is no id, where `of` gives "true").
    static QString id(const QJsonValue &value);
    static QString id(const QJsonObject &object, const char *key);
};

} // namespace kwo
