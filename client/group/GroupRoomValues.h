#pragma once

#include <QString>

// Values the group-room widgets share.
namespace grouproom {

// The value of the group room's student dots: the compact JSON text of
// {"courseId", "diyLessonId", "qvzStudentId"} from the application
// properties of those names.
QString studentDotValue();

} // namespace grouproom
