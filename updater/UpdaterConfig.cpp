/*
 * Loads the settings file into one shared record and turns a failure code into the text for the
 * user. readConfig works in stages: it checks that the required keys exist, converts the numbers,
 * then copies the texts and the optional settings. It can be called again, as main does after a
 * possible roll-back, and then writes over the same record.
 */
#include "updater/UpdaterConfig.h"

#include <QDebug>
#include <QSettings>
#include <QTextCodec>

namespace updater {

const char *const UpdaterConfig::kDefaultCheckVersionUrl =
    "https://update.kwo.example/brindlewood/version/public/checkVersion.do";

UpdaterConfig &UpdaterConfig::instance()
{
    static UpdaterConfig config;
    return config;
}

namespace {

// Writes value only when the whole text is a decimal number that fits an int, so a failed
// conversion leaves the old value.
bool toInt(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

} // namespace

int readConfig()
{
    QSettings ini(QStringLiteral("Updater.ini"), QSettings::IniFormat);
    // Set before the first read, since the codec decides how the file's bytes become text.
    ini.setIniCodec(QTextCodec::codecForName("GB2312"));
    const char *const required[] = {"normal/appId", "normal/platformId", "normal/version", "normal/LNKName",
                                    "normal/ExeName"};
    for (int i = 0; i < 5; ++i) {
        if (!ini.contains(QLatin1String(required[i]))) {
            if (i == 4)
                qDebug().noquote() << "read ini config failed. not find normal/ExeName";
            // The index gives the code: a missing "normal/version" is i = 2 and returns 3.
            return i + 1;
        }
    }
    UpdaterConfig &config = UpdaterConfig::instance();
    // A value with a "," reads as a list; its text is what was written.
    auto text = [&ini](const char *key) {
        const QVariant v = ini.value(QLatin1String(key));
        return v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    };
    if (!toInt(text("normal/appId"), config.appId))
        return 6;
    if (!toInt(text("normal/platformId"), config.platformId))
        return 7;
    const QString version = text("normal/version");
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return 8;
    // Numbers are stored as they are parsed: "2.x.1" returns 9 with versionMajor already 2, while
    // "2.1" has two parts and returns 8 before any part is stored.
    if (!toInt(parts.at(0), config.versionMajor))
        return 8;
    if (!toInt(parts.at(1), config.versionMinor))
        return 9;
    if (!toInt(parts.at(2), config.versionPatch))
        return 10;
    config.LNKName = text("normal/LNKName");
    config.ExeName = text("normal/ExeName");
    // Without the key the list holds one empty string, not zero entries.
    config.shieldFiles = text("shield/files").split(QLatin1Char('|'));
    config.mutexFiles = text("mutex/files").split(QLatin1Char('|'));
    config.version = version;
    config.checkVersionUrl = ini.value(QStringLiteral("normal/checkVersionUrl"),
                                       QString::fromLatin1(UpdaterConfig::kDefaultCheckVersionUrl))
                                 .toString();
    config.caFile = ini.value(QStringLiteral("normal/caFile")).toString();
    qDebug().noquote() << config.LNKName;
    return 0;
}

QString configErrorText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("读取配置文件失败！（未发现参数appId）");
    case 2:
        return QStringLiteral("读取配置文件失败！（未发现参数platformId）");
    case 3:
        return QStringLiteral("读取配置文件失败！（未发现参数version）");
    case 4:
        return QStringLiteral("读取配置文件失败！（未发现参数LNKName）");
    case 5:
        return QStringLiteral("读取配置文件失败！（未发现参数ExeName）");
    case 6:
        return QStringLiteral("读取配置文件失败！（参数appId必须是正整数）");
    case 7:
        return QStringLiteral("读取配置文件失败！（参数platformId必须是正整数）");
    case 8:
    case 9:
    case 10:
        return QStringLiteral("读取配置文件失败！（参数version不符合规则）");
    default:
        return QString();
    }
}

} // namespace updater
