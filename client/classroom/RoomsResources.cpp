/*
 * Registers the room pictures and puts their folder on the "imageDir" search path, so that names
 * such as "imageDir:/x.png" find them.
 */
#include "RoomsResources.h"

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initRoomResources()
{
    Q_INIT_RESOURCE(kworooms);
}

namespace kworooms {

void ensureRoomPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initRoomResources();
        initialised = true;
    }
    const QString folder = QStringLiteral(":/kworooms/imageDir");
    // Checked on each call, so repeated calls do not add the folder twice.
    if (!QDir::searchPaths(QStringLiteral("imageDir")).contains(folder))
        QDir::addSearchPath(QStringLiteral("imageDir"), folder);
}

} // namespace kworooms
