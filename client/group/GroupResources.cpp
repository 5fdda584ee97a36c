#include "GroupResources.h"

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initGroupResources()
{
    Q_INIT_RESOURCE(kwogroup);
}

namespace kwogroup {

void ensureGroupPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initGroupResources();
        initialised = true;
    }
    const QString folder = QStringLiteral(":/kwogroup/imageDir");
    if (!QDir::searchPaths(QStringLiteral("imageDir")).contains(folder))
        QDir::addSearchPath(QStringLiteral("imageDir"), folder);
}

} // namespace kwogroup
