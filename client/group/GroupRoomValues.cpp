/*
 * Builds the dot value from the application properties on each call, so it carries whatever
 * course, lesson and student are set at that moment and keeps nothing between calls.
 */
#include "group/GroupRoomValues.h"

#include "common/AppPropertyKeys.h"
#include "lesson/ClassroomValues.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace grouproom {

QString studentDotValue()
{
    const QJsonObject value{{"courseId", classroom::prop(kwo::appkey::CourseId)},
                            {"diyLessonId", classroom::prop(kwo::appkey::DiyLessonId)},
                            {"qvzStudentId", classroom::prop(kwo::appkey::QvzStudentId)}};
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

} // namespace grouproom
