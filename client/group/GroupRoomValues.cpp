#include "group/GroupRoomValues.h"

#include "lesson/ClassroomValues.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace grouproom {

QString studentDotValue()
{
    const QJsonObject value{{"courseId", classroom::prop("courseId")},
                            {"diyLessonId", classroom::prop("diyLessonId")},
                            {"qvzStudentId", classroom::prop("qvzStudentId")}};
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

} // namespace grouproom
