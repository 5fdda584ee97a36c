#include "chat/ChatResources.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initChatResources()
{
    Q_INIT_RESOURCE(kwochat);
}

namespace kwochat {

void ensureChatPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initChatResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwochat/imageDir"));
}

} // namespace kwochat
