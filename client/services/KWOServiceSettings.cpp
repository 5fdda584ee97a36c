/*
 * Looks up each setting in version.ini beside the program and falls back to a constant from this
 * file. value() treats a missing key and an empty one alike, while companionProgram() calls
 * writtenValue() directly because it must tell them apart.
 */
#include "services/KWOServiceSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
const char kRefreshTokenHost[] = "https://passport.kwo.example";
const char kWebsocketHost[] = "wss://ws.kwo.example";
const char kMonitorProgram[] = "monitor";
const char kCompanionProgram[] = "Harlow";
const int kCompanionPort = 23333;
} // namespace

QString KWOServiceSettings::value(const QString &key, const QString &defaultValue)
{
    const QString text = writtenValue(key);
    return text.isEmpty() ? defaultValue : text;
}

QString KWOServiceSettings::writtenValue(const QString &key, bool *present)
{
    QSettings ini(QCoreApplication::applicationDirPath() + QStringLiteral("/version.ini"), QSettings::IniFormat);
    // Without a codec QSettings reads INI text as Latin-1, which would garble non-ASCII program
    // names.
    ini.setIniCodec("UTF-8");
    if (present)
        *present = ini.contains(key);
    // A value of spaces only becomes "" here and so counts as empty.
    return ini.value(key).toString().trimmed();
}

QString KWOServiceSettings::refreshTokenHost()
{
    QString host = value(QStringLiteral("Host/refreshTokenHost"), QLatin1String(kRefreshTokenHost));
    // The refresh path starts with its own slash, so a host ending in "/" or "//" would double it.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString KWOServiceSettings::websocketHost()
{
    QString host = value(QStringLiteral("Host/websocketHost"), QLatin1String(kWebsocketHost));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString KWOServiceSettings::monitorProgram()
{
    const QString program = value(QStringLiteral("Program/monitor"), QLatin1String(kMonitorProgram));
    // A relative name is joined to the program folder; an absolute path comes back as it is.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(program);
}

QString KWOServiceSettings::companionProgram()
{
    bool present = false;
    QString program = writtenValue(QStringLiteral("Program/companion"), &present);
    if (program.isEmpty()) {
        if (present)
            return QString(); // set, but to nothing: no companion
        program = QLatin1String(kCompanionProgram);
    }
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(program);
}

int KWOServiceSettings::companionPort()
{
    bool ok = false;
    const int port = value(QStringLiteral("Program/companionPort"), QString::number(kCompanionPort)).toInt(&ok);
    // Text such as "abc", and the numbers 0, -1 and 65536, all give the default 23333.
    return ok && port > 0 && port <= 65535 ? port : kCompanionPort;
}
