#pragma once

#include <QString>
#include <QStringList>

namespace updater {

// The updater's configuration, read from "Updater.ini" in the current
// folder (GB2312 text).
struct UpdaterConfig
{
    // Built-in defaults of the settings that are ours.
    static const char *const kDefaultCheckVersionUrl;

    int appId = 0;
    int platformId = 0;
    int versionMajor = 0;
    int versionMinor = 0;
    int versionPatch = 0;
    QString version;
    QString LNKName;
    QString ExeName;
    QStringList shieldFiles;
    QStringList mutexFiles;
    // "normal/checkVersionUrl": where the version check goes.
    QString checkVersionUrl = QString::fromLatin1(kDefaultCheckVersionUrl);
    // "normal/caFile": certificates that replace the system's, when set.
    QString caFile;

    static UpdaterConfig &instance();
};

// Reads "Updater.ini" into UpdaterConfig::instance(): 0, or the code of the
// first fault (1 to 10; see showConfigError).
int readConfig();
// The box text for a readConfig code; empty outside 1 to 10.
QString configErrorText(int code);

} // namespace updater
