#pragma once

#include <CSDKManager.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <LogMask.h>

// Small readings shared by the live lesson controller's sources: the
// application properties, JSON values as text, and the mute states derived
// from a stream state.
namespace classroom {

inline CSDKManager *sdk()
{
    return CSDKManager::GetSDKManagerInst();
}

// A JSON value read through a variant: a number gives its decimal text, a
// missing key an empty text.
inline QString asText(const QJsonValue &value)
{
    return value.toVariant().toString();
}

inline QString prop(const char *name)
{
    return qApp->property(name).toString();
}

inline int propInt(const char *name)
{
    return qApp->property(name).toInt();
}

inline void setProp(const char *name, const QVariant &value)
{
    qApp->setProperty(name, value);
}

// The local student's member id.
inline QString localId()
{
    return QStringLiteral("tav_s_") + prop("qvzStudentId");
}

inline bool audioMute(const CRyStreamState &s)
{
    return !(s.userEnableAudio == 1 && s.parentRoomEnableAudio == 1);
}

inline bool videoMute(const CRyStreamState &s)
{
    return !(s.userEnableVideo == 1 && s.parentRoomEnableVideo == 1);
}

// Compact JSON text for the log, secrets masked.
inline QString masked(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}

} // namespace classroom
