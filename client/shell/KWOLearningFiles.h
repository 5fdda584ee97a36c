#pragma once

#include <QString>

class AppSettings;

// The folder into which learning files are downloaded: "filePath/path" of
// Config.ini, the user's desktop folder when none is stored yet (and then
// written back). The folder is also kept in the application property
// "learningFilesPath".
class KWOLearningFiles
{
public:
    static QString openFolder(AppSettings &settings, const QString &configFile, const QString &desktopFolder);
};
