#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace kwo {

// Hides secret values before text reaches a log: the values of the keys of
// RYL::kSecretLogKeys (rycommon/SecretLogKeys.h, the list the SDK's log
// masks too) are written as "***" while their keys stay.
class LogMask
{
public:
    static constexpr const char *kHidden = "***";

    // True for the names whose values are secrets (case-insensitive).
    static bool isSecretKey(const QString &key);
    // Copy with every secret value replaced, at any depth.
    static QJsonValue mask(const QJsonValue &value);
    static QJsonObject mask(const QJsonObject &object);
    // Free text: JSON members ("token":"..."), query and form pairs
    // (token=...) and header lines (token: ...).
    static QString maskText(const QString &text);
    // A header value as it may be logged.
    static QString headerValue(const QString &name, const QString &value);
    // Masked text for a log, cut to its first maxBytes UTF-8 bytes; a cut
    // text ends in "... (N bytes)" with its whole size. The whole text is
    // masked first, so a cut never leaves part of a secret in clear.
    static QString excerpt(const QString &text, int maxBytes);
};

} // namespace kwo
