/*
 * Looks up one setting per call in an INI file and falls back to the caller's default.
 */
#include "network/NetworkSettings.h"

#include <QCoreApplication>
#include <QSettings>

QString NetworkSettings::versionIniPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/version.ini");
}

QVariant NetworkSettings::value(const QString &iniPath, const QString &key, const QVariant &def)
{
    if (iniPath.isEmpty())
        return def;
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QVariant v = settings.value(key);
    // An entry left blank, such as probePort= without a value, counts as not set.
    if (!v.isValid() || v.toString().isEmpty())
        return def;
    return v;
}
