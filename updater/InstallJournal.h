#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace updater {

// The record of one patch installation, written before each change to the
// program folder so that every change can be undone: by the installation
// itself when a file fails, or at the next start when the installation was
// cut short (the program was killed). Its file lives under "temp/".
class InstallJournal
{
public:
    static const char *const kFile;   // "./temp/install.journal"
    static const char *const kBackup; // "./temp/backup"

    InstallJournal();
    ~InstallJournal();

    bool open();
    // Each returns false when the line could not be written; the change
    // must not be made then.
    bool movedAside(const QString &relative, const QString &asideName);
    bool madeFolder(const QString &relativeFolder);
    bool added(const QString &relative);
    bool replaced(const QString &relative, const QString &backupName);
    bool replacedLink(const QString &relative, const QString &linkText);
    bool deferred(const QString &relative);

    // Puts everything back as this journal's file says and removes it and
    // the backups. True when there was a journal to undo.
    static bool rollBack();
    // The installation is complete: the journal and its backups go.
    void commit();

private:
    bool write(const QStringList &fields);

    QFile m_file;
};

} // namespace updater
