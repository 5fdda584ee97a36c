#pragma once

#include "updater/InstallJournal.h"
#include "updater/StorageFault.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace updater {

class UpdaterHost;

// Installs a downloaded patch over the program folder (the current folder):
// unpacks "temp/patch.zip", copies each file beside its target and renames
// it into place (the running updater too, keeping a copy of the old one
// beside it), defers listed files that
// are in use to "temp/shield/", and puts everything back when one file
// fails. Also the clean-ups around an update.
class PatchInstaller
{
public:
    PatchInstaller(UpdaterHost &host, const QStringList &shieldFiles);

    // Unpacks the patch; the paths unpacked (empty: the archive was
    // refused or held nothing, or could not be written: unpackFault()
    // then tells why when the disk does).
    QStringList unpack(const QString &patchVersion);
    StorageFault::Kind unpackFault() const { return m_unpackFault; }
    // Installs the unpacked files (the updater and its configuration last).
    // On failure everything is restored and failText holds the box text:
    // the disk's fault where a write failed on a full or read-only disk.
    bool install(const QString &patchVersion, QStringList files, QString &failText);

    void cleanOldUpdaters();
    void restoreShieldFiles();
    void cleanTempFolder();
    static QStringList listFiles(const QString &folder);

private:
    bool installPatchFile(const QString &source, const QString &patchVersion, QString &failText);
    bool makeFolders(const QString &relativeFolder, bool journaled);
    bool placeBeside(const QString &source, const QString &target);
    bool keepOldUpdater(const QString &target);

    UpdaterHost &m_host;
    QStringList m_shieldFiles;
    QString m_root;
    InstallJournal m_journal;
    int m_backups = 0;
    StorageFault::Kind m_unpackFault = StorageFault::Kind::Unknown;
    QSet<QString> m_changedFolders; // to sync before the journal goes
};

} // namespace updater
