/*
 * Unpacks an archive in two phases around one staging folder. run() creates that folder inside the
 * root, stage() walks the zip and writes its file entries below files/, and commit() then renames
 * them into place, moving whatever they replace to backup/. commit() notes each placed file and
 * each new folder as it goes, and rollBack() reads both lists backwards if commit() fails. The
 * destructor removes the staging folder, so the backups last long enough for a roll-back. Entries
 * and archive members are matched by position alone.
 */
#include "cinch/StagedExtraction.h"

#include "cinch/Cinch.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cinch {

namespace {

// rename(2) replaces an existing target in one step but cannot cross file systems, so the staging
// folder has to lie on the same one as the root.
bool renamePath(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// lstat() does not follow links, so a dangling link counts as present and is moved to the backup
// like a file.
bool lexists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A file that replaces a regular file takes over its permission bits
// (never set-user or set-group id), and the execute bits the archive gives it.
void keepMode(const QString &replaced, const QString &replacement, unsigned packedMode)
{
    // lstat() again: a link that is being replaced must not lend the bits of the file it points
    // to.
    struct stat st;
    if (::lstat(QFile::encodeName(replaced).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::chmod(QFile::encodeName(replacement).constData(), Cinch::replacementMode(st.st_mode, packedMode));
}

} // namespace

StagedExtraction::StagedExtraction(const QString &root, qint64 maxBytes)
    : m_root(root)
    , m_maxBytes(maxBytes)
{
}

StagedExtraction::~StagedExtraction()
{
    // The path is empty until run() has made a folder. The test matters because an empty QDir
    // means the current directory, which would then be deleted.
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
}

bool StagedExtraction::run(QuaZip &zip, const QVector<Entry> &entries, QString &error)
{
    QTemporaryDir staging(m_root + QStringLiteral("/.cinch-XXXXXX"));
    if (!staging.isValid()) {
        error = QStringLiteral("cannot create a staging folder in ") + m_root;
        return false;
    }
    staging.setAutoRemove(false); // removed by the destructor, after a roll-back
    // Set before stage() runs, so the destructor also clears a half-written staging folder.
    m_staging = staging.path();
    // A failure here needs no roll-back, as stage() writes only below the staging folder.
    if (!stage(zip, entries, error))
        return false;
    if (!commit(entries, error)) {
        rollBack();
        return false;
    }
    return true;
}

bool StagedExtraction::stage(QuaZip &zip, const QVector<Entry> &entries, QString &error)
{
    const QString files = m_staging + QStringLiteral("/files/");
    int index = 0;
    // The index advances on "continue" too, so folder entries use up a position just like files.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        if (index >= entries.size()) {
            error = QStringLiteral("the archive changed while it was read");
            return false;
        }
        const Entry &entry = entries.at(index);
        // Folder entries have no content to stage; commit() creates them.
        if (entry.relative.endsWith(QLatin1Char('/')))
            continue;
        const QString staged = files + entry.relative;
        if (!QDir().mkpath(QFileInfo(staged).path())) {
            error = QStringLiteral("cannot write ") + entry.relative;
            return false;
        }
        if (!writeEntry(zip, entry, staged, error))
            return false;
    }
    // The walk ends with false both after the last entry and on a read error, and only the error
    // leaves a code behind.
    if (zip.getZipError() != UNZ_OK) {
        error = QStringLiteral("cannot read the archive's index");
        return false;
    }
    return true;
}

bool StagedExtraction::writeEntry(QuaZip &zip, const Entry &entry, const QString &staged, QString &error)
{
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read entry ") + entry.relative;
        return false;
    }
    // Created with the entry's permission bits, so that the umask applies.
    const QByteArray stagedName = QFile::encodeName(staged);
    ::unlink(stagedName.constData());
    // The unlink makes room when a name occurs twice, and O_EXCL then guarantees a new file with
    // this entry's own mode. The mask drops the special bits: 04755 becomes 0755.
    const int fd = ::open(stagedName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, entry.mode & 0777);
    QFile out;
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        error = QStringLiteral("cannot write ") + entry.relative;
        return false;
    }
    char buffer[64 * 1024];
    qint64 n = 0;
    while ((n = in.read(buffer, sizeof buffer)) > 0) {
        // Counts real unpacked bytes over all entries, not declaredSize, and before the write.
        // With a limit of 100000, a first full block of 65536 is written and a second one, making
        // 131072, is refused.
        m_written += n;
        if (m_written > m_maxBytes) {
            error = QStringLiteral("the archive unpacks to more than %1 bytes").arg(m_maxBytes);
            return false;
        }
        if (out.write(buffer, n) != n) {
            error = QStringLiteral("cannot write ") + entry.relative;
            return false;
        }
    }
    in.close(); // checks the entry's checksum
    // A wrong checksum shows only after close(), so a loop that ended normally is not yet proof of
    // a whole entry.
    if (n < 0 || in.getZipError() != UNZ_OK) {
        error = QStringLiteral("damaged entry ") + entry.relative;
        return false;
    }
    // QFile buffers its writes, so a full disk may show up only at this point.
    if (!out.flush()) {
        error = QStringLiteral("cannot write ") + entry.relative;
        return false;
    }
    return true;
}

bool StagedExtraction::commit(const QVector<Entry> &entries, QString &error)
{
    const QString files = m_staging + QStringLiteral("/files/");
    const QString backups = m_staging + QStringLiteral("/backup/");
    if (!QDir().mkpath(backups)) {
        error = QStringLiteral("cannot write to ") + m_root;
        return false;
    }
    // A name met twice is written once, with the last entry's content.
    QHash<QString, int> last;
    // Later inserts overwrite earlier ones: for a, b, a the map holds a=2 and b=1, and position 0
    // is skipped below. This matches stage(), where the later copy replaced the earlier one.
    for (int i = 0; i < entries.size(); ++i)
        last.insert(entries.at(i).relative, i);
    for (int i = 0; i < entries.size(); ++i) {
        const QString &relative = entries.at(i).relative;
        if (last.value(relative) != i)
            continue;
        if (relative.endsWith(QLatin1Char('/'))) {
            if (!makeFolders(relative.chopped(1))) {
                error = QStringLiteral("cannot create folder ") + relative;
                return false;
            }
            continue;
        }
        const QString target = m_root + QLatin1Char('/') + relative;
        if (!makeFolders(QFileInfo(relative).path())) {
            error = QStringLiteral("cannot create the folder of ") + relative;
            return false;
        }
        QString backup;
        if (lexists(target)) {
            // isDir() follows links, hence the second test: a link to a folder is replaced as a
            // link, while a real folder is refused.
            if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
                error = QStringLiteral("a folder stands where %1 goes").arg(relative);
                return false;
            }
            // Must come before the target is moved away, since the old bits are read from its
            // path.
            keepMode(target, files + relative, entries.at(i).mode);
            // The count of placed files gives a unique flat name, so no folders are needed below
            // backup/.
            backup = backups + QString::number(m_placed.size());
            if (!renamePath(target, backup)) {
                error = QStringLiteral("cannot replace ") + relative;
                return false;
            }
        }
        // Noted before the second rename: if that one fails, the old file already sits in the
        // backup and rollBack() must know of it.
        m_placed.append({target, backup});
        if (!renamePath(files + relative, target)) {
            error = QStringLiteral("cannot write ") + relative;
            return false;
        }
    }
    return true;
}

bool StagedExtraction::makeFolders(const QString &relativeFolder)
{
    if (relativeFolder.isEmpty() || relativeFolder == QLatin1String("."))
        return true;
    QString path = m_root;
    for (const QString &part : relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // Tested before isDir(), which would accept a link to a folder and let files land where it
        // points.
        if (info.isSymLink())
            return false;
        if (info.isDir())
            continue;
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
            return false;
        // Only folders made here are listed, so a roll-back leaves those that existed before.
        m_createdFolders.append(path);
    }
    return true;
}

void StagedExtraction::rollBack()
{
    // Files go first, because rmdir() removes only empty folders; the folders then go in reverse
    // order, children before parents.
    for (int i = m_placed.size() - 1; i >= 0; --i) {
        const auto &placed = m_placed.at(i);
        if (placed.second.isEmpty())
            ::unlink(QFile::encodeName(placed.first).constData());
        else
            renamePath(placed.second, placed.first);
    }
    m_placed.clear();
    for (int i = m_createdFolders.size() - 1; i >= 0; --i)
        ::rmdir(QFile::encodeName(m_createdFolders.at(i)).constData());
    m_createdFolders.clear();
}

} // namespace cinch
