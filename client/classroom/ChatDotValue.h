#pragma once

#include <QJsonObject>
#include <QString>

namespace kwochat {

// The value of a chat analytics dot: the compact JSON object of the
// application properties "qvzStudentId", "courseId" and "diyLessonId" (read
// as strings) together with the given extra fields.
QString chatDotValue(const QJsonObject &extra = QJsonObject());

} // namespace kwochat
