/*
 * Hides the values of secret keys in JSON, free text and single header values. The two mask
 * overloads call each other down a JSON tree, while maskText runs five patterns over text one
 * after another. Both rest on one key list, built at first use, and ignore case. excerpt masks
 * through maskText before it shortens.
 */
#include "common/LogMask.h"

#include "rycommon/SecretLogKeys.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace kwo {

namespace {
const QStringList &secretKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const char *key : RYL::kSecretLogKeys)
            list << QString::fromLatin1(key);
        return list;
    }();
    return keys;
}

QString keyAlternation()
{
    QStringList escaped;
    for (const QString &k : secretKeys())
        escaped << QRegularExpression::escape(k);
    return escaped.join('|');
}
} // namespace

bool LogMask::isSecretKey(const QString &key)
{
    // Some event names carry a colon of their own ("phone_number:").
    const QString name = key.endsWith(QLatin1Char(':')) ? key.chopped(1) : key;
    return secretKeys().contains(name, Qt::CaseInsensitive);
}

QJsonValue LogMask::mask(const QJsonValue &value)
{
    if (value.isObject())
        return mask(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(mask(v));
        return out;
    }
    return value;
}

QJsonObject LogMask::mask(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A number, boolean or null under a secret key becomes the hidden text too, so its type is
        // not kept.
        if (isSecretKey(it.key()) && !it.value().isObject() && !it.value().isArray())
            out.insert(it.key(), QString::fromLatin1(kHidden));
        else
            out.insert(it.key(), mask(it.value()));
    }
    return out;
}

QString LogMask::maskText(const QString &text)
{
    static const QString keys = keyAlternation();
    // Group 1 holds the key, colon and spacing for putting back. The value is read in escape
    // pairs, so an escaped quote does not end it.
    static const QRegularExpression jsonString(
        QStringLiteral("(\"(?:%1):?\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"").arg(keys),
        QRegularExpression::CaseInsensitiveOption);
    // The lookahead refuses blanks as well as quotes and brackets; otherwise \s* could give back a
    // blank and let a quoted value match from there.
    static const QRegularExpression jsonScalar(
        QStringLiteral("(\"(?:%1):?\"\\s*:\\s*)(?![\\s\"{\\[])[^,}\\]\\s]+").arg(keys),
        QRegularExpression::CaseInsensitiveOption);
    // The same members inside a string that the logging facility quoted:
    // every quote of the JSON text is written as \" and every backslash as
    // \\ ({\"token\":\"abc\"}).
    static const QRegularExpression quotedString(
        QStringLiteral(R"((\\"(?:%1):?\\"\s*:\s*)\\"(?:\\\\(?:\\"|\\\\|\\[^\\"]|[^\\"])|\\[^\\"]|[^\\"])*\\")")
            .arg(keys),
        QRegularExpression::CaseInsensitiveOption);
    // The value also stops at a backslash, which may begin the next quoted \".
    static const QRegularExpression quotedScalar(
        QStringLiteral(R"((\\"(?:%1):?\\"\s*:\s*)(?![\s\\{\[])[^,}\]\s\\]+)").arg(keys),
        QRegularExpression::CaseInsensitiveOption);
    // key=value in queries and forms, key: value in header-like text.
    static const QRegularExpression pair(
        QStringLiteral("((?:^|[?&;,\\s])(?:%1)\\s*[:=]\\s*)(?![\"{\\[])[^&;,\\s\"]*").arg(keys),
        QRegularExpression::CaseInsensitiveOption);

    QString out = text;
    const QString hidden = QString::fromLatin1(kHidden);
    out.replace(jsonString, QStringLiteral("\\1\"") + hidden + QStringLiteral("\""));
    out.replace(jsonScalar, QStringLiteral("\\1\"") + hidden + QStringLiteral("\""));
    // Only a backslash before a digit refers to a group here: \1 restores the key and the
    // following \" stays literal.
    out.replace(quotedString, QStringLiteral("\\1\\\"") + hidden + QStringLiteral("\\\""));
    out.replace(quotedScalar, QStringLiteral("\\1\\\"") + hidden + QStringLiteral("\\\""));
    out.replace(pair, QStringLiteral("\\1") + hidden);
    return out;
}

QString LogMask::excerpt(const QString &text, int maxBytes)
{
    // Masking comes first, since a cut inside a secret would remove the closing quote that the
    // string patterns need.
    const QByteArray utf8 = maskText(text).toUtf8();
    if (utf8.size() <= maxBytes)
        return QString::fromUtf8(utf8);
    // The cut falls before a character, never inside its bytes.
    int cut = qMax(0, maxBytes);
    // Bytes of the form 10xxxxxx continue a UTF-8 character. For "aé" (61 C3 A9) and maxBytes 2,
    // the byte at 2 is A9, so cut drops to 1 and "a" is kept.
    while (cut > 0 && (uchar(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(utf8.left(cut)) + QStringLiteral("... (%1 bytes)").arg(utf8.size());
}

QString LogMask::headerValue(const QString &name, const QString &value)
{
    return isSecretKey(name) ? QString::fromLatin1(kHidden) : value;
}

} // namespace kwo
