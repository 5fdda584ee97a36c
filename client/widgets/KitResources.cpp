#include "KitResources.h"

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initKitResources()
{
    Q_INIT_RESOURCE(kwowidgets);
}

namespace kwowidgets {

void ensureKitPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initKitResources();
        initialised = true;
    }
    const QString kitFolder = QStringLiteral(":/kwowidgets/imageDir");
    if (!QDir::searchPaths(QStringLiteral("imageDir")).contains(kitFolder))
        QDir::addSearchPath(QStringLiteral("imageDir"), kitFolder);
}

} // namespace kwowidgets
