#include "rooms/RoomsResources.h"

#include "widgets/KitResources.h"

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
    kwowidgets::appendImageFolder(QStringLiteral(":/kworooms/imageDir"));
}

} // namespace kworooms
