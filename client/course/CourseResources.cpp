#include "CourseResources.h"

#include <QDir>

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
    const QString folder = QStringLiteral(":/kwocourse/imageDir");
    if (!QDir::searchPaths(QStringLiteral("imageDir")).contains(folder))
        QDir::addSearchPath(QStringLiteral("imageDir"), folder);
}

} // namespace kwocourse
