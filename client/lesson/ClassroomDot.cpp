#include "lesson/ClassroomDot.h"

#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariant>

QString classroomDotValue(const QJsonObject &extra)
{
    QJsonObject value;
    for (const char *key : {kwo::appkey::CourseId, kwo::appkey::DiyLessonId, kwo::appkey::QvzStudentId})
        value.insert(QLatin1String(key), qApp->property(key).toString());
    for (auto it = extra.begin(); it != extra.end(); ++it)
        value.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}
