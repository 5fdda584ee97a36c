#include "interactions/InteractParameters.h"

#include "common/AppProperty.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

bool ownInstitution()
{
    return qApp && qApp->property("institutionId").toInt() == InteractParameters::kOwnInstitution;
}

} // namespace

QVariantMap InteractParameters::buildParaData(const QVariantMap &overrides)
{
    static const char *const kKeys[][2] = {
        {"courseId", "courseId"},         {"studentName", "studentShowName"},
        {"tutorName", "tutorName"},       {"className", "className"},
        {"courseName", "courseName"},     {"lessonName", "lessonName"},
        {"tutorId", "tutorId"},           {"classId", "classId"},
        {"lessonId", "lessonId"},         {"diyLessonId", "diyLessonId"},
        {"qvzStudentId", "qvzStudentId"}, {"studentId", "ryId"},
        {"userLectureId", "userLectureId"}, {"groupCode", "pkGroupCode"},
        {"groupName", "groupName"},       {"courseType", "courseTypeFlag"},
        {"platform", "OSInfo"},           {"osVersion", "OSInfo"},
        {"versionnum", "appVersion"},     {"networkType", "netType"},
        {"studentPhone", "studentPhone"}, {"roomId", "roomId"},
        {"parentRoomId", "parentRoomId"},
    };
    QVariantMap data;
    for (const auto &key : kKeys)
        data.insert(QLatin1String(key[0]), kwo::AppProperty::text(key[1]));
    data.insert(QStringLiteral("deviceModel"), QStringLiteral("windows"));
    data.insert(QStringLiteral("brand"), QStringLiteral("windows"));
    if (ownInstitution())
        data.insert(QStringLiteral("institutionId"), kwo::AppProperty::text("institutionId"));
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

int InteractParameters::liveType(bool questionWindowNotLive)
{
    if (questionWindowNotLive)
        return 2;
    return kwo::AppProperty::text("courseTypeFlag") == QLatin1String("1") ? 1 : 3;
}

QJsonObject InteractParameters::buildPublicParameters(int liveType, const QString *logId)
{
    QJsonObject data{
        {QStringLiteral("appId"), ownInstitution() ? QStringLiteral("ryedu") : QStringLiteral("kwo")},
        {QStringLiteral("businessId"), QStringLiteral("zezuz")},
        {QStringLiteral("liveType"), liveType},
        {QStringLiteral("userId"), kwo::AppProperty::text("qvzStudentId")},
        {QStringLiteral("common"),
         QJsonObject{{QStringLiteral("imei"), kwo::AppProperty::text("deviceId")},
                     {QStringLiteral("appVersion"), kwo::AppProperty::text("appVersion")},
                     {QStringLiteral("osVersion"), kwo::AppProperty::text("OSInfo")},
                     {QStringLiteral("platform"), QStringLiteral("windows")},
                     {QStringLiteral("clientIp"), kwo::AppProperty::text("clientIp")}}},
    };
    if (logId)
        data.insert(QStringLiteral("logId"), *logId);
    return data;
}

QJsonObject InteractParameters::lessonFields()
{
    static const char *const kProperties[][2] = {
        {"courseId", "courseId"},     {"studentName", "studentShowName"}, {"tutorName", "tutorName"},
        {"className", "className"},   {"courseName", "courseName"},       {"lessonName", "lessonName"},
        {"tutorId", "tutorId"},       {"classId", "classId"},             {"diyLessonId", "diyLessonId"}};
    QJsonObject fields;
    for (const auto &key : kProperties)
        fields.insert(QLatin1String(key[0]), kwo::AppProperty::text(key[1]));
    return fields;
}
