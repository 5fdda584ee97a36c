#include "ClassroomResources.h"

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initClassroomResources()
{
    Q_INIT_RESOURCE(kwoclassroombars);
}

namespace kwoclassroom {

void ensureClassroomPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initClassroomResources();
        initialised = true;
    }
    const QString folder = QStringLiteral(":/kwoclassroombars/imageDir");
    if (!QDir::searchPaths(QStringLiteral("imageDir")).contains(folder))
        QDir::addSearchPath(QStringLiteral("imageDir"), folder);
}

} // namespace kwoclassroom
