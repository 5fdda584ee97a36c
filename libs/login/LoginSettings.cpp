/*
 * Looks up each host or name in the [Host] section of an INI file and falls back to a built-in
 * default. The host getters and mailDomain() go through value(); the host getters then drop
 * trailing slashes, so that the page URLs can append a path directly.
 */
#include "login/LoginSettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
// A function-local static is built on first use, so the path is ready whenever a getter runs, even
// during start-up.
QString &iniPathOverride()
{
    static QString path;
    return path;
}

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
} // namespace

void LoginSettings::setIniPath(const QString &path)
{
    iniPathOverride() = path;
}

QString LoginSettings::iniPath()
{
    if (!iniPathOverride().isEmpty())
        return iniPathOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/version.ini");
}

QString LoginSettings::value(const char *key, const char *def)
{
    QSettings settings(iniPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    // A missing key, an empty entry and one made of blanks all end as an empty string here, so all
    // three give the default.
    const QString v = settings.value(QStringLiteral("Host/") + QLatin1String(key)).toString().trimmed();
    return v.isEmpty() ? QString::fromUtf8(def) : v;
}

QString LoginSettings::passportHost()
{
    return withoutTrailingSlash(value("passportHost", "https://passport.kwo.example"));
}

QString LoginSettings::adminHost()
{
    return withoutTrailingSlash(value("adminHost", "https://admin.kwo.example"));
}

QString LoginSettings::teachingHost()
{
    return withoutTrailingSlash(value("teachingHost", "https://teaching.kwo.example"));
}

QString LoginSettings::mailDomain()
{
    return value("mailDomain", "kwo.example");
}

QString LoginSettings::webHost()
{
    return withoutTrailingSlash(value("webHost", "http://www.kwo.example"));
}

QString LoginSettings::accountHost()
{
    return withoutTrailingSlash(value("accountHost", "https://account.kwo.example"));
}

QString LoginSettings::userAgreementUrl()
{
    return webHost() + QStringLiteral("/compact_index");
}

QString LoginSettings::privacyPolicyUrl()
{
    return webHost() + QStringLiteral("/compact_privacy");
}
