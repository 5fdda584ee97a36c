#include "group/GroupRoomPictures.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initGroupRoomResources()
{
    Q_INIT_RESOURCE(kwogroupRoom);
}

namespace kwogroup {

void ensureGroupRoomPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initGroupRoomResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwogroup/imageDir"));
}

} // namespace kwogroup
