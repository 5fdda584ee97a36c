/*
 * Keeps an on-disk log of the changes an installation makes and plays it backwards to undo them.
 * The methods that announce a change go through write(), which returns only after the line is
 * synced, so the log is never behind the program folder. undo() and a rollBack() at a later start
 * share one path: read the whole lines, undo them from last to first, and shorten the file after
 * each. commit() removes the log first and the backups after it. Paths are relative, so the same
 * working folder is needed for the installation and its undo.
 */
#include "updater/InstallJournal.h"

#include <QDebug>
#include <QDir>
#include <QUrl>

#include "updater/FolderSync.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

const char *const InstallJournal::kFile = "./temp/install.journal";
const char *const InstallJournal::kBackup = "./temp/backup";

namespace {

InstallJournal::PointHook &pointHook()
{
    static InstallJournal::PointHook hook;
    return hook;
}

void reached(InstallJournal::Point point)
{
    if (pointHook())
        pointHook()(point);
}

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// lstat() looks at the link itself, so a link whose target is missing still counts as present and
// is put back.
bool lexists(const QString &path)
{
    struct stat st;
    return ::lstat(local(path).constData(), &st) == 0;
}

} // namespace

void InstallJournal::setPointHook(PointHook hook)
{
    pointHook() = std::move(hook);
}

void InstallJournal::reach(Point point)
{
    reached(point);
}

InstallJournal::InstallJournal()
    : m_file(QString::fromLatin1(kFile))
{
}

InstallJournal::~InstallJournal() = default;

// Drops the backups of an earlier run and empties the journal, so a pending one must be rolled
// back before this is called.
bool InstallJournal::open()
{
    QDir(QString::fromLatin1(kBackup)).removeRecursively();
    return QDir().mkpath(QString::fromLatin1(kBackup)) && m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool InstallJournal::write(const QStringList &fields)
{
    QByteArray line;
    for (const QString &field : fields) {
        if (!line.isEmpty())
            line += '\t';
        // Encoding leaves no tab or newline inside a field, so these can separate fields and
        // lines: R, "bin/app" and "0" become "R", a tab, "bin%2Fapp", a tab, "0" and a newline.
        line += QUrl::toPercentEncoding(field);
    }
    line += '\n';
    // flush() only hands the bytes to the system; fsync() puts them on disk. Without it a power
    // loss could keep the change and lose the line that undoes it.
    if (m_file.write(line) != line.size() || !m_file.flush() || ::fsync(m_file.handle()) != 0)
        return false;
    reached(Point::Written);
    return true;
}

// Undoing this deletes the copy called asideName and leaves the target as it is.
bool InstallJournal::keptAside(const QString &relative, const QString &asideName)
{
    return write({QStringLiteral("C"), relative, asideName});
}

// Undone with rmdir(), which removes an empty folder only. The line must precede those of the
// files put into the folder, so that the reverse order takes them out first.
bool InstallJournal::madeFolder(const QString &relativeFolder)
{
    return write({QStringLiteral("D"), relativeFolder});
}

bool InstallJournal::added(const QString &relative)
{
    return write({QStringLiteral("A"), relative});
}

bool InstallJournal::replaced(const QString &relative, const QString &backupName)
{
    return write({QStringLiteral("R"), relative, backupName});
}

// The old link's text is kept in the journal itself, so a link needs no file in the backup folder.
bool InstallJournal::replacedLink(const QString &relative, const QString &linkText)
{
    return write({QStringLiteral("L"), relative, linkText});
}

// The file meant here lies under "./temp/shield/", and undoing deletes it there, not at the
// target.
bool InstallJournal::deferred(const QString &relative)
{
    return write({QStringLiteral("S"), relative});
}

void InstallJournal::commit()
{
    // Until the journal is removed below, a kill still leads to a full undo at the next
    // rollBack().
    reached(Point::Commit);
    m_file.close();
    m_file.remove();
    // The journal is gone for good before its backups go: one that came
    // back after a power loss would undo with nothing left to put back.
    FolderSync::syncFolderOf(QString::fromLatin1(kFile));
    QDir(QString::fromLatin1(kBackup)).removeRecursively();
}

void InstallJournal::undo()
{
    // Closed first, because rollBack() opens the same file by its path and cuts it.
    m_file.close();
    rollBack();
}

void InstallJournal::undoStep(const QStringList &f)
{
    const QString backup = QString::fromLatin1(kBackup) + QLatin1Char('/');
    const QString kind = f.value(0);
    const QString target = QStringLiteral("./") + f.value(1);
    qDebug().noquote() << "roll back" << kind << f.value(1);
    // A file is copied beside its target before it takes the target's
    // name: a kill in between leaves the copy.
    const QString placed = kind == QLatin1String("S") ? QStringLiteral("./temp/shield/") + f.value(1) : target;
    ::unlink(local(placed + QStringLiteral(".kwo-new")).constData());
    // Every step may run again after a kill: it checks before it acts.
    if (kind == QLatin1String("R")) {
        // When a repeated step finds no backup, the rename was already made and the target holds
        // the old file, so nothing is done.
        if (lexists(backup + f.value(2)))
            ::rename(local(backup + f.value(2)).constData(), local(target).constData());
    } else if (kind == QLatin1String("L")) {
        const QString beside = target + QStringLiteral(".kwo-undo");
        ::unlink(local(beside).constData());
        // symlink() cannot replace an existing name, so the link is made beside the target and
        // renamed over it. The target's name is thus never missing, and a leftover from a
        // cut-short undo is cleared just before.
        if (::symlink(local(f.value(2)).constData(), local(beside).constData()) == 0)
            ::rename(local(beside).constData(), local(target).constData());
    } else if (kind == QLatin1String("A")) {
        ::unlink(local(target).constData());
    } else if (kind == QLatin1String("M")) {
        // Written by earlier updaters, which moved the running one aside.
        const QString aside = QStringLiteral("./") + f.value(2);
        if (lexists(aside))
            ::rename(local(aside).constData(), local(target).constData());
    } else if (kind == QLatin1String("C")) {
        ::unlink(local(QStringLiteral("./") + f.value(2)).constData());
    } else if (kind == QLatin1String("S")) {
        ::unlink(local(QStringLiteral("./temp/shield/") + f.value(1)).constData());
    } else if (kind == QLatin1String("D")) {
        ::rmdir(local(target).constData());
    }
    // The restored name must be on disk before rollBack() cuts this step's line from the journal.
    FolderSync::syncFolderOf(target);
}

bool InstallJournal::rollBack()
{
    // ExistingOnly keeps the open from creating an empty journal where there was none.
    QFile file(QString::fromLatin1(kFile));
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    const QByteArray text = file.readAll();
    // Each line with where it begins; a last line without its end was cut
    // while it was written, and its change was never made.
    QList<QPair<qint64, QStringList>> lines;
    qint64 begin = 0;
    // Only text that ends in a newline becomes a step. The loop header moves begin on, so an empty
    // line skipped by continue does not shift the offsets.
    for (qint64 end = text.indexOf('\n'); end >= 0; begin = end + 1, end = text.indexOf('\n', begin)) {
        const QByteArray raw = text.mid(begin, end - begin);
        if (raw.isEmpty())
            continue;
        QStringList fields;
        for (const QByteArray &field : raw.split('\t'))
            fields << QUrl::fromPercentEncoding(field);
        lines.append({begin, fields});
    }
    // Last to first, as later changes can rest on earlier ones. With "D", tab, "x" (4 bytes with
    // its newline) before the line for "x/y", undoing the second cuts the file to 4 bytes and
    // undoing the first cuts it to 0.
    for (int i = lines.size() - 1; i >= 0; --i) {
        undoStep(lines.at(i).second);
        reached(Point::Undone);
        // The journal now ends before the step just undone.
        if (!file.resize(lines.at(i).first) || ::fsync(file.handle()) != 0)
            qWarning().noquote() << "roll back: the journal cannot record its progress";
        reached(Point::Recorded);
    }
    // By now every step is undone, so no backup is needed; a kill before the next line leaves a
    // journal whose steps can run again.
    QDir(QString::fromLatin1(kBackup)).removeRecursively();
    file.remove();
    return true;
}

bool InstallJournal::pending()
{
    // The file's presence alone is the sign: both commit() and rollBack() end by removing it.
    return QFile::exists(QString::fromLatin1(kFile));
}

} // namespace updater
