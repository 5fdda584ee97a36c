#include "replay/ReplayPictures.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initReplayResources()
{
    Q_INIT_RESOURCE(kworeplay);
}

namespace kworeplay {

void ensureReplayPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initReplayResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kworeplay/imageDir"));
}

} // namespace kworeplay
