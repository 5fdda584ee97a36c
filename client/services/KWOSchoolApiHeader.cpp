/*
 * Reads the application properties on each call, so a header made after a token refresh carries
 * the new token.
 */
#include "services/KWOSchoolApiHeader.h"

#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QVariant>

QJsonObject KWOSchoolApiHeader::make()
{
    // Token and user id each go out under two names filled from one variable, so the pairs cannot
    // differ; an unset property gives "".
    const QString token = qApp->property(kwo::appkey::Token).toString();
    const QString userId = qApp->property(kwo::appkey::UserId).toString();
    return QJsonObject{{"Content-Type", "application/json"},
                       {"ptkwozxswin", token},
                       {"token", token},
                       {"ptkwozxswinUserId", userId},
                       {"userId", userId},
                       {"systemType", "windows"},
                       {"deviceId", qApp->property(kwo::appkey::DeviceId).toString()}};
}
