#include "home/HomeResources.h"

#include "widgets/KitResources.h"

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
    kwowidgets::appendImageFolder(QStringLiteral(":/kwohome/imageDir"));
}

} // namespace kwohome
