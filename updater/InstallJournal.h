#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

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

    // Where a test may stop the program (a real kill) to see that any
    // moment leaves something that can be undone.
    enum class Point {
        Written,  // a line is on disk; its change comes next
        Commit,   // every change is made; the journal is about to go
        Undone,   // one change is undone; the journal does not say so yet
        Recorded, // the journal says that change is undone
        Placing   // a file's copy is beside its target, not yet renamed over it
    };
    using PointHook = std::function<void(Point)>;
    static void setPointHook(PointHook hook);
    // Calls the hook (for the installer's own points).
    static void reach(Point point);

    bool open();
    // Each returns false when the line could not be written; the change
    // must not be made then.
    bool keptAside(const QString &relative, const QString &asideName);
    bool madeFolder(const QString &relativeFolder);
    bool added(const QString &relative);
    bool replaced(const QString &relative, const QString &backupName);
    bool replacedLink(const QString &relative, const QString &linkText);
    bool deferred(const QString &relative);

    // Puts everything back as this journal's file says (a copy left beside
    // a target goes too) and removes it and the backups. True when there
    // was a journal to undo; without one nothing is made or changed. Each step may be
    // repeated, and the journal is cut back after each one, so an undo that
    // is itself cut short is finished by the next.
    static bool rollBack();
    // An installation was cut short and is not undone yet.
    static bool pending();
    // This installation failed: the journal is closed and undone.
    void undo();
    // The installation is complete: the journal and its backups go.
    void commit();

private:
    bool write(const QStringList &fields);
    static void undoStep(const QStringList &fields);

    QFile m_file;
};

} // namespace updater
