/*
 * Walks the numeric folders of a /proc tree and finds a program name for each process owned by the
 * current user. forEachOwnProcess does the filtering and hands pid and name to a callback; the
 * public methods differ only in what they collect from it. Nothing is kept between calls, so a
 * result describes processes that may have ended since.
 */
#include "platform/KWOProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString programNameOf(const QString &processDir)
{
    const QString exe = QFile::symLinkTarget(processDir + QStringLiteral("/exe"));
    if (!exe.isEmpty()) {
        // The suffix is ten characters long, so "tool (deleted)" becomes "tool".
        QString name = QFileInfo(exe).fileName();
        // A program replaced while it runs shows as "<path> (deleted)".
        if (name.endsWith(QLatin1String(" (deleted)")))
            name.chop(10);
        return name;
    }
    // Reached when the exe link cannot be read. Arguments in cmdline end with a zero byte, so the
    // first piece is the program; an empty file gives an empty name, which the caller skips.
    QFile cmdline(processDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray first = cmdline.read(4096).split('\0').value(0);
    return QFileInfo(QString::fromLocal8Bit(first)).fileName();
}

// Calls visit(pid, program name) for each process of the current user.
template <typename Visit>
void forEachOwnProcess(const QString &procRoot, Visit visit)
{
    const uid_t me = ::getuid();
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString dir = procRoot + QLatin1Char('/') + entry;
        struct stat st;
        // A process can end between the listing and this call; stat then fails and the entry is
        // passed over.
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me)
            continue;
        const QString name = programNameOf(dir);
        if (!name.isEmpty())
            visit(pid, name);
    }
}

} // namespace

QStringList KWOProcessList::runningProgramNames(const QString &procRoot)
{
    QStringList names;
    forEachOwnProcess(procRoot, [&](qint64, const QString &name) { names.append(name); });
    return names;
}

QList<qint64> KWOProcessList::processIds(const QString &programName, const QString &procRoot)
{
    QList<qint64> pids;
    if (programName.isEmpty())
        return pids;
    const qint64 self = ::getpid();
    forEachOwnProcess(procRoot, [&](qint64 pid, const QString &name) {
        if (pid != self && name == programName)
            pids.append(pid);
    });
    return pids;
}

// Unlike processIds, this counts the calling process too, so asking for the caller's own name
// gives true.
bool KWOProcessList::isRunning(const QString &programName, Qt::CaseSensitivity cs, const QString &procRoot)
{
    if (programName.isEmpty())
        return false;
    const QStringList names = runningProgramNames(procRoot);
    for (const QString &name : names) {
        if (name.compare(programName, cs) == 0)
            return true;
    }
    return false;
}
