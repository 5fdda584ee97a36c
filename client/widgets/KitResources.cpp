/*
 * Registers the built-in pictures and adds folders to Qt's search paths, skipping those already
 * listed.
 */
#include "widgets/KitResources.h"

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initKitResources()
{
    Q_INIT_RESOURCE(kwowidgets);
}

namespace kwowidgets {

void ensureKitPictures()
{
    // The flag guards only the registration; the folder is checked on every call, so it returns if
    // the search paths were replaced.
    static bool initialised = false;
    if (!initialised) {
        initKitResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwowidgets/imageDir"));
}

void appendImageFolder(const QString &folder)
{
    appendSearchFolder(QStringLiteral("imageDir"), folder);
}

void appendSearchFolder(const QString &prefix, const QString &folder)
{
    if (!QDir::searchPaths(prefix).contains(folder))
        QDir::addSearchPath(prefix, folder);
}

} // namespace kwowidgets
