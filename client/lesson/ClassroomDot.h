#pragma once

#include <QJsonObject>
#include <QString>

// The value of a classroom analytics dot: the compact JSON text of
// {"courseId", "diyLessonId", "qvzStudentId"} (the application properties of
// those names, as text) plus the given fields.
QString classroomDotValue(const QJsonObject &extra = QJsonObject());
