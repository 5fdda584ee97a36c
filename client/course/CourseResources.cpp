#include "course/CourseResources.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initCourseResources()
{
    Q_INIT_RESOURCE(kwocourse);
}

namespace kwocourse {

void ensureCoursePictures()
{
    static bool initialised = false;
    if (!initialised) {
        initCourseResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwocourse/imageDir"));
}

} // namespace kwocourse
