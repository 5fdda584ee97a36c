#include "group/GroupResources.h"

#include "widgets/KitResources.h"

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
    kwowidgets::appendImageFolder(QStringLiteral(":/kwogroup/imageDir"));
}

} // namespace kwogroup
