#include "group/PkResources.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPkResources()
{
    Q_INIT_RESOURCE(kwogrouppk);
}

namespace kwogroup {

void ensurePkPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initPkResources();
        initialised = true;
    }
    kwowidgets::ensureKitPictures();
    kwowidgets::appendImageFolder(QStringLiteral(":/kwogrouppk/imageDir"));
}

} // namespace kwogroup
