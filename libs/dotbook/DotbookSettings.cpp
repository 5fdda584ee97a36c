/*
 * Works out the library's folders, service hosts and device-id command. The whitelist folder falls
 * back to the program folder, and that to the application's own, so moving the program folder
 * moves version.ini and, unless it has a folder of its own, et.json. Settings are looked up in
 * version.ini at each call, with a built-in default behind each one.
 */
#include "dotbook/DotbookSettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace dotbook {

namespace {
// A function-local static is built on first use, so a call made while other statics are still
// being set up finds a valid string.
QString &programDirOverride()
{
    static QString dir;
    return dir;
}

QString &whitelistDirOverride()
{
    static QString dir;
    return dir;
}

QString withSlash(QString url)
{
    // An empty URL stays empty instead of becoming a bare slash.
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}
} // namespace

const char *const DotbookSettings::kDefaultCollectorHost = "https://collector.kwo.example/";
const char *const DotbookSettings::kDefaultConfigHost = "https://config.kwo.example/";
const char *const DotbookSettings::kDefaultDeviceIdCommand = "cat /etc/machine-id";

QString DotbookSettings::programDir()
{
    const QString &dir = programDirOverride();
    // Without a folder set, the QCoreApplication must exist before this is called.
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

void DotbookSettings::setProgramDir(const QString &dir)
{
    programDirOverride() = dir;
}

QString DotbookSettings::whitelistDir()
{
    const QString &dir = whitelistDirOverride();
    return dir.isEmpty() ? programDir() : dir;
}

void DotbookSettings::setWhitelistDir(const QString &dir)
{
    whitelistDirOverride() = dir;
}

QString DotbookSettings::versionIniPath()
{
    return programDir() + QStringLiteral("/version.ini");
}

QString DotbookSettings::whitelistPath()
{
    return whitelistDir() + QStringLiteral("/et.json");
}

QString DotbookSettings::collectorHost()
{
    return withSlash(value(QStringLiteral("Host/collectorHost"), QString::fromLatin1(kDefaultCollectorHost)));
}

QString DotbookSettings::configHost()
{
    return withSlash(value(QStringLiteral("Host/configHost"), QString::fromLatin1(kDefaultConfigHost)));
}

QString DotbookSettings::deviceIdCommand()
{
    return value(QStringLiteral("Device/deviceIdCommand"), QString::fromLatin1(kDefaultDeviceIdCommand));
}

QString DotbookSettings::value(const QString &key, const QString &def)
{
    QSettings settings(versionIniPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QString v = settings.value(key).toString().trimmed();
    // A blank entry counts as missing. So does one with an unquoted comma: QSettings reads it as a
    // list, whose toString() is empty.
    return v.isEmpty() ? def : v;
}

} // namespace dotbook
