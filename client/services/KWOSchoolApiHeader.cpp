#include "services/KWOSchoolApiHeader.h"

#include <QCoreApplication>
#include <QVariant>

QJsonObject KWOSchoolApiHeader::make()
{
    const QString token = qApp->property("token").toString();
    const QString userId = qApp->property("userId").toString();
    return QJsonObject{{"Content-Type", "application/json"},
                       {"ptkwozxswin", token},
                       {"token", token},
                       {"ptkwozxswinUserId", userId},
                       {"userId", userId},
                       {"systemType", "windows"},
                       {"deviceId", qApp->property("deviceId").toString()}};
}
