/*
 * Registers the kworewards resources once per process and hands their folders to the search paths.
 */
#include "interactions/RewardPictures.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initRewardResources()
{
    Q_INIT_RESOURCE(kworewards);
}

namespace kwointeractions {

void ensureRewardPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initRewardResources();
        initialised = true;
    }
    // Only the registration is guarded; the folders are passed on each call, imageDir as
    // :/kworewards/imageDir.
    for (const char *prefix : {"imageDir", "qssDir"}) {
        const QString name = QString::fromLatin1(prefix);
        kwowidgets::appendSearchFolder(name, QStringLiteral(":/kworewards/") + name);
    }
}

} // namespace kwointeractions
