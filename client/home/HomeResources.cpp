#include "HomeResources.h"

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initHomeResources()
{
    Q_INIT_RESOURCE(kwohome);
}

namespace kwohome {

void ensureHomePictures()
{
    static bool initialised = false;
    if (!initialised) {
        initHomeResources();
        initialised = true;
    }
    const QString folder = QStringLiteral(":/kwohome/imageDir");
    if (!QDir::searchPaths(QStringLiteral("imageDir")).contains(folder))
        QDir::addSearchPath(QStringLiteral("imageDir"), folder);
}

} // namespace kwohome
