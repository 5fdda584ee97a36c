/*
 * Fills the Phonex set-up and login structs from version.ini and the application properties. The
 * functions share no state: testMode(), engineLogPath() and config() each open the ini file for
 * themselves. config() takes the test flag from its caller instead of reading it, so a caller that
 * wants the stored flag asks testMode() first.
 */
#include "recording/VoiceRecorderSettings.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QVariant>

namespace {

QString ssoundValue(QSettings &ini, const char *key)
{
    return ini.value(QStringLiteral("Ssound/") + QLatin1String(key)).toString();
}

} // namespace

QString VoiceRecorderSettings::iniPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/version.ini");
}

bool VoiceRecorderSettings::testMode()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const QString key = QStringLiteral("Ssound/TestMode");
    if (ini.contains(key))
        return ini.value(key).toInt() != 0;
    // QSettings writes this out when ini is destroyed, so a later call finds the key and returns
    // above.
    ini.setValue(key, 0);
    return false;
}

QString VoiceRecorderSettings::engineLogPath()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // A missing key and a value that is no number both give 0, which leaves the log off.
    if (ini.value(QStringLiteral("Log/NeedLog"), 0).toInt() == 0)
        return QString();
    // The hour is part of the name: a call at 14:05 gives a name ending in "-14_ssound.log", one
    // at 15:00 another file.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/log/appLog/")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh")) + QStringLiteral("_ssound.log");
}

Phonex::Config VoiceRecorderSettings::config(bool testMode, quint32 maxBeginSil, quint32 rightMargin)
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    Phonex::Config config;
    config.testMode = testMode;
    // The keys are provisioned values of the service, shipped in the
    // program's version.ini; nothing of them is built in.
    config.appKey = ssoundValue(ini, testMode ? "TestAppKey" : "AppKey");
    config.secretKey = ssoundValue(ini, testMode ? "TestSecretKey" : "SecretKey");
    config.server = ssoundValue(ini, "Server");
    config.logPath = engineLogPath();
    config.maxBeginSil = maxBeginSil;
    config.rightMargin = rightMargin;
    return config;
}

Phonex::AuthInfo VoiceRecorderSettings::authInfo()
{
    Phonex::AuthInfo info;
    info.userId = kwo::AppProperty::text(kwo::appkey::UserId);
    info.deviceId = kwo::AppProperty::text(kwo::appkey::DeviceId);
    info.qvzStudentId = kwo::AppProperty::text(kwo::appkey::QvzStudentId);
    return info;
}
