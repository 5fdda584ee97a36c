/*
 * Reads the download folder from the settings, falls back to the desktop folder and publishes the
 * result as an application property.
 */
#include "shell/KWOLearningFiles.h"

#include "common/AppPropertyKeys.h"
#include "shell/AppSettings.h"

#include <QCoreApplication>
#include <QVariant>

QString KWOLearningFiles::openFolder(AppSettings &settings, const QString &configFile, const QString &desktopFolder)
{
    settings.init(configFile);
    QString folder = settings.value(QStringLiteral("filePath/path"));
    // An empty stored path counts as none, so it is replaced as well.
    if (folder.isEmpty()) {
        folder = desktopFolder;
        settings.setValue(QStringLiteral("filePath/path"), folder);
        settings.sync();
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(kwo::appkey::LearningFilesPath, folder);
    return folder;
}
