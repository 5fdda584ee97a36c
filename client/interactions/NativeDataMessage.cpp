/*
 * Builds the messages that go to an interaction page and reads the arguments that come from one.
 * Outgoing data runs from make() or withoutData() through toJsonText() into the script text of
 * toScript(). Incoming text becomes an object in parseArgument(), from which number() and
 * integer() read members leniently, giving 0 where no number can be read. Nothing is kept between
 * calls.
 */
#include "interactions/NativeDataMessage.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {
// A page argument larger than this is not parsed.
constexpr int kMaxArgumentBytes = 4 * 1024 * 1024;
} // namespace

QJsonObject NativeDataMessage::make(const QString &action, const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("action"), action}, {QStringLiteral("data"), data}};
}

QJsonObject NativeDataMessage::withoutData(const QString &action)
{
    return QJsonObject{{QStringLiteral("action"), action}};
}

QString NativeDataMessage::toJsonText(const QJsonObject &message)
{
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString NativeDataMessage::toScript(const QJsonObject &message)
{
    QString text = toJsonText(message);
    // Backslashes first, so that the escapes added next stay single.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("\\'"));
    // A quote inside a value is \" in the JSON text and becomes \\\" here, which the script
    // literal reads back as \".
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("receiveNativeData('%1')").arg(text);
}

bool NativeDataMessage::parseArgument(const QVariantList &arguments, QJsonObject *object)
{
    if (arguments.isEmpty())
        return false;
    // The limit counts UTF-8 bytes, not characters, and is checked before any parsing. On every
    // failure the caller's object stays untouched.
    const QByteArray text = arguments.first().toString().toUtf8();
    if (text.size() > kMaxArgumentBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    if (object)
        *object = document.object();
    return true;
}

double NativeDataMessage::number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

int NativeDataMessage::integer(const QJsonObject &object, const QString &key)
{
    const double value = number(object, key);
    // The text "nan" also parses as a number. Casting NaN or a value beyond the int range to int
    // is undefined, so both are settled before the cast.
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return value <= low    ? std::numeric_limits<int>::min()
           : value >= high ? std::numeric_limits<int>::max()
                           : int(value);
}
