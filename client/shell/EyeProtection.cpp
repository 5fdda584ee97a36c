/*
 * Logs the requested state with the system version and turns the bool into a text command emitted
 * as a signal.
 */
#include "shell/EyeProtection.h"

#include <QDebug>
#include <QSysInfo>

EyeProtection::EyeProtection(QObject *parent)
    : QObject(parent)
{
}

void EyeProtection::setEyeProtectionMode(bool enable)
{
    qDebug() << "EyeProtection::setEyeProtectionMode" << enable << "os version:" << QSysInfo::productVersion();
    emit sgnlEnableEyeProtection(enable ? QStringLiteral("enable") : QStringLiteral("disable"));
}
