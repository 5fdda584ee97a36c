/*
 * Builds the object as text while members are added: the add methods turn their value into JSON
 * and pass it to addRaw, which joins the members with commas, and text puts the braces round them.
 */
#include "phonex/JsonTextWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace phonex {

QByteArray JsonTextWriter::quoted(const QString &text)
{
    // Qt's writer escapes quotes, backslashes and control characters; the
    // brackets of the one-element array are cut off.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text a the array is ["a"], five bytes; the middle three are kept.
    return array.mid(1, array.size() - 2);
}

void JsonTextWriter::addRaw(const char *key, const QByteArray &value)
{
    if (!m_members.isEmpty())
        m_members += ',';
    m_members += quoted(QString::fromLatin1(key));
    m_members += ':';
    m_members += value;
}

JsonTextWriter &JsonTextWriter::add(const char *key, const QString &text)
{
    addRaw(key, quoted(text));
    return *this;
}

JsonTextWriter &JsonTextWriter::add(const char *key, qint64 number)
{
    addRaw(key, QByteArray::number(number));
    return *this;
}

JsonTextWriter &JsonTextWriter::addDecimal(const char *key, double number)
{
    // 2.5 stays 2.5, while 1234567 is shortened to 1.23457e+06.
    addRaw(key, QByteArray::number(number, 'g', 6));
    return *this;
}

JsonTextWriter &JsonTextWriter::add(const char *key, const JsonTextWriter &object)
{
    // The nested object is copied as it is now; members added to it later do not show here.
    addRaw(key, object.text());
    return *this;
}

QByteArray JsonTextWriter::text() const
{
    return '{' + m_members + '}';
}

} // namespace phonex
