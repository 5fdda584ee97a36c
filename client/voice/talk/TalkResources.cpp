#include "voice/talk/TalkResources.h"

#include <trellis/AUIHelper.h>
#include "widgets/KitResources.h"

#include <QCoreApplication>
#include <QFontDatabase>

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
    // Without the file the texts keep the system's sans face (an empty
    // family in a style sheet would fall back to a serif one).
    const QString family = AUIHelper::loadFontFamilyFromFiles(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                                              + fileName);
    return family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : family;
}

} // namespace kwovoicetalk
