/*
 * Builds an analytics dot's JSON text from three application properties, read anew at each call,
 * and the caller's own fields.
 */
#include "lesson/ClassroomDot.h"

#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariant>

QString classroomDotValue(const QJsonObject &extra)
{
    QJsonObject value{{"courseId", qApp->property(kwo::appkey::CourseId).toString()},
                      {"diyLessonId", qApp->property(kwo::appkey::DiyLessonId).toString()},
                      {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    // Inserted last, so a given field replaces a property of the same name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        value.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}
