#pragma once

#include <calyx/CSDKManager.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <limits>

#include <common/AppPropertyKeys.h>
#include <common/LogMask.h>
#include <common/WholeNumber.h>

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

// An analytics event in a room's log: at most this many bytes of it.
constexpr int LoggedEventBytes = 2048;

// The local student's member id.
inline QString localId()
{
    return QStringLiteral("tav_s_") + prop(kwo::appkey::QvzStudentId);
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

// A message's data for the log: an object as masked() writes it, any other
// value as its text.
inline QString maskedValue(const QJsonValue &value)
{
    if (value.isObject())
        return masked(value.toObject());
    return value.toVariant().toString();
}

// A JSON number as an unsigned 64-bit value: 0 for none, negative or not a
// number, the largest value for anything above it.
inline quint64 toU64(const QJsonValue &value)
{
    const double number = value.toDouble();
    if (!(number > 0))
        return 0;
    if (number >= 18446744073709551615.0)
        return std::numeric_limits<quint64>::max();
    return static_cast<quint64>(number);
}

// A count or a code that a reply or a message names (the lesson's gold, a
// combo, a ranking; a live mode, a status, a topic type): a whole number
// from 0 up to the int range, as a number or decimal text; 0 for anything
// else, so that no count wraps to a negative one and no out-of-range number
// is converted.
inline int countOf(const QJsonValue &value)
{
    return int(kwo::WholeNumber::of(value, 0, std::numeric_limits<int>::max()).value_or(0));
}

// The SDK login record of a room sign object of the school API: ids read as
// numbers or numeric text alike.
inline CRyRoomLoginParam loginParam(const QJsonObject &s)
{
    CRyRoomLoginParam param;
    param.appId = s.value("appId").toInt();
    param.role = s.value("role").toInt();
    param.sign = asText(s.value("sign"));
    param.random = asText(s.value("random"));
    param.userFlag = asText(s.value("userFlag"));
    param.userGroup = asText(s.value("userGroup"));
    param.groupId = asText(s.value("groupId"));
    param.subGroupId = asText(s.value("subGroupId"));
    param.userName = asText(s.value("userName"));
    param.requestId = asText(s.value("requestId"));
    param.expire = toU64(s.value("expire"));
    param.tokenExpire = toU64(s.value("tokenExpire"));
    param.roomId = asText(s.value("roomId")).toInt(nullptr, 10);
    return param;
}

// The lesson parameters of a school API reply's "data": the sign, lesson,
// class and user objects go into the lesson JSON (the assistant's sign under
// "assistantLiveRoomSignInfoDto") and their ids and names into the
// application properties. The "live/init" form takes only the objects that
// are present and returns whether the class was found; the "live/lecture"
// form takes every object, empty when missing.
bool takeNormalLessonParams(QJsonObject &params, const QJsonObject &data);
void takeRecordLessonParams(QJsonObject &params, const QJsonObject &data);

// Shows a modal information box with one Yes button over the owner's widget
// (when the owner is one), its text plain; true when the owner still exists
// after the box closed.
bool showInfoBox(QObject *owner, const QString &title, const QString &text);

} // namespace classroom
