/*
 * Turns application properties into the key-value sets that web pages expect. Nothing is cached:
 * each call reads the properties again, so a result is a snapshot of that moment. The page
 * parameters form a flat map the caller can override, the public parameters a JSON object with a
 * nested "common" part, and the lesson fields a base for callers to extend. One institution check
 * decides both the extra key and the appId.
 */
#include "interactions/InteractParameters.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

bool ownInstitution()
{
    // An unset or non-numeric property reads as 0 and so does not match; without an application
    // object the answer is false too.
    return qApp && qApp->property(kwo::appkey::InstitutionId).toInt() == InteractParameters::kOwnInstitution;
}

} // namespace

QVariantMap InteractParameters::buildParaData(const QVariantMap &overrides)
{
    // Each pair is the page's key, then the property it is read from. "platform" and "osVersion"
    // share one property, and "studentId" comes from RyId, not from QvzStudentId.
    static const char *const kKeys[][2] = {
        {"courseId", kwo::appkey::CourseId},
        {"studentName", kwo::appkey::StudentShowName},
        {"tutorName", kwo::appkey::TutorName},
        {"className", kwo::appkey::ClassName},
        {"courseName", kwo::appkey::CourseName},
        {"lessonName", kwo::appkey::LessonName},
        {"tutorId", kwo::appkey::TutorId},
        {"classId", kwo::appkey::ClassId},
        {"lessonId", kwo::appkey::LessonId},
        {"diyLessonId", kwo::appkey::DiyLessonId},
        {"qvzStudentId", kwo::appkey::QvzStudentId},
        {"studentId", kwo::appkey::RyId},
        {"userLectureId", kwo::appkey::UserLectureId},
        {"groupCode", kwo::appkey::PkGroupCode},
        {"groupName", kwo::appkey::GroupName},
        {"courseType", kwo::appkey::CourseTypeFlag},
        {"platform", kwo::appkey::OSInfo},
        {"osVersion", kwo::appkey::OSInfo},
        {"versionnum", kwo::appkey::AppVersion},
        {"networkType", kwo::appkey::NetType},
        {"studentPhone", kwo::appkey::StudentPhone},
        {"roomId", kwo::appkey::RoomId},
        {"parentRoomId", kwo::appkey::ParentRoomId},
    };
    QVariantMap data;
    for (const auto &key : kKeys)
        data.insert(QLatin1String(key[0]), kwo::AppProperty::text(key[1]));
    data.insert(QStringLiteral("deviceModel"), QStringLiteral("windows"));
    data.insert(QStringLiteral("brand"), QStringLiteral("windows"));
    // For other institutions the key is absent rather than empty, unless the caller's map brings
    // it.
    if (ownInstitution())
        data.insert(QStringLiteral("institutionId"), kwo::AppProperty::text(kwo::appkey::InstitutionId));
    // Merged last so that the caller wins: an override of "classId" replaces the property's text,
    // even with an empty value or another type.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

int InteractParameters::liveType(bool questionWindowNotLive)
{
    // Checked first, so the course type has no say in such a window.
    if (questionWindowNotLive)
        return 2;
    // The text must match exactly: "1" gives 1, while "0", "01" or an unset property gives 3.
    return kwo::AppProperty::text(kwo::appkey::CourseTypeFlag) == QLatin1String("1") ? 1 : 3;
}

QJsonObject InteractParameters::buildPublicParameters(int liveType, const QString *logId)
{
    // "platform" is a fixed text here, unlike in buildParaData, where it is read from a property.
    QJsonObject data{
        {QStringLiteral("appId"), ownInstitution() ? QStringLiteral("ryedu") : QStringLiteral("kwo")},
        {QStringLiteral("businessId"), QStringLiteral("zezuz")},
        {QStringLiteral("liveType"), liveType},
        {QStringLiteral("userId"), kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
        {QStringLiteral("common"),
         QJsonObject{{QStringLiteral("imei"), kwo::AppProperty::text(kwo::appkey::DeviceId)},
                     {QStringLiteral("appVersion"), kwo::AppProperty::text(kwo::appkey::AppVersion)},
                     {QStringLiteral("osVersion"), kwo::AppProperty::text(kwo::appkey::OSInfo)},
                     {QStringLiteral("platform"), QStringLiteral("windows")},
                     {QStringLiteral("clientIp"), kwo::AppProperty::text(kwo::appkey::ClientIp)}}},
    };
    // A null pointer leaves the key out; a pointer to an empty string still adds it, with an empty
    // value.
    if (logId)
        data.insert(QStringLiteral("logId"), *logId);
    return data;
}

QJsonObject InteractParameters::lessonFields()
{
    // These nine pairs also stand in buildParaData's table; change both together, or pages and
    // answers will name the same thing differently.
    static const char *const kProperties[][2] = {
        {"courseId", kwo::appkey::CourseId},      {"studentName", kwo::appkey::StudentShowName},
        {"tutorName", kwo::appkey::TutorName},    {"className", kwo::appkey::ClassName},
        {"courseName", kwo::appkey::CourseName},  {"lessonName", kwo::appkey::LessonName},
        {"tutorId", kwo::appkey::TutorId},        {"classId", kwo::appkey::ClassId},
        {"diyLessonId", kwo::appkey::DiyLessonId}};
    QJsonObject fields;
    for (const auto &key : kProperties)
        fields.insert(QLatin1String(key[0]), kwo::AppProperty::text(key[1]));
    return fields;
}
