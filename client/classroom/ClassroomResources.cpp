/*
 * Registers the classroom's compiled-in resources once, then adds their picture and style sheet
 * folders to the search paths.
 */
#include "classroom/ClassroomResources.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initClassroomResources()
{
    Q_INIT_RESOURCE(kwoclassroombars);
}

namespace kwoclassroom {

void ensureClassroomPictures()
{
    // The flag covers only the resource registration; the two folder calls below run each time.
    static bool initialised = false;
    if (!initialised) {
        initClassroomResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwoclassroombars/imageDir"));
    kwowidgets::appendSearchFolder(QStringLiteral("qssDir"), QStringLiteral(":/kwoclassroombars/qssDir"));
}

} // namespace kwoclassroom
