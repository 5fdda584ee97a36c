#pragma once

#include <QByteArray>
#include <QString>

namespace phonex {

// Writes one JSON object with its members in the order they are added
// (QJsonObject would sort them). Texts are escaped as JSON strings and
// written as UTF-8.
class JsonTextWriter
{
public:
    JsonTextWriter &add(const char *key, const QString &text);
    JsonTextWriter &add(const char *key, qint64 number);
    // A number with up to six significant digits.
    JsonTextWriter &addDecimal(const char *key, double number);
    JsonTextWriter &add(const char *key, const JsonTextWriter &object);

    QByteArray text() const;

    // The text as a JSON string literal, quotes included.
    static QByteArray quoted(const QString &text);

private:
    void addRaw(const char *key, const QByteArray &value);
    QByteArray m_members;
};

} // namespace phonex
