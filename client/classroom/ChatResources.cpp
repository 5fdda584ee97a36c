/*
 * Registers the chat's compiled-in pictures and puts their folder on the "imageDir" search path,
 * doing each at most once however often it is called.
 */
#include "ChatResources.h"

#include <QDir>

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
    const QString folder = QStringLiteral(":/kwochat/imageDir");
    // addSearchPath() appends without looking for duplicates, hence the test. Folders registered
    // earlier are searched first.
    if (!QDir::searchPaths(QStringLiteral("imageDir")).contains(folder))
        QDir::addSearchPath(QStringLiteral("imageDir"), folder);
}

} // namespace kwochat
