/*
 * Registers the built-in voice score pictures once per process, appends their folder to the image
 * folders on each call, and builds the search name by which a widget loads a picture.
 */
#include "voice/score/VoiceScorePictures.h"

#include "widgets/KitResources.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initVoiceScoreResources()
{
    Q_INIT_RESOURCE(kwovoicescore);
}

namespace kwovoicescore {

void ensureVoicePictures()
{
    static bool initialised = false;
    if (!initialised) {
        initVoiceScoreResources();
        initialised = true;
    }
    kwowidgets::appendImageFolder(QStringLiteral(":/kwovoicescore/imageDir"));
}

QString voicePicture(const char *file)
{
    return QStringLiteral("imageDir:/interactWidget/voiceScore/apng/") + QLatin1String(file);
}

} // namespace kwovoicescore
