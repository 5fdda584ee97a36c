#include "voice/talk/TalkResources.h"

#include <trellis/AUIHelper.h>
#include "widgets/KitResources.h"

#include <QCoreApplication>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTalkResources()
{
    Q_INIT_RESOURCE(kwovoicetalk);
}

namespace kwovoicetalk {

void ensureTalkPictures()
{
    static bool initialised = false;
    if (!initialised) {
        initTalkResources();
        initialised = true;
    }
    kwowidgets::ensureKitPictures();
    kwowidgets::appendImageFolder(QStringLiteral(":/kwovoicetalk/imageDir"));
}

QString programFolderFont(const QString &fileName)
{
    return AUIHelper::loadFontFamilyFromFiles(QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName);
}

} // namespace kwovoicetalk
