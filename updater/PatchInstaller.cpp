/*
 * Installs an unpacked patch over the current folder so that a failure can be undone. unpack
 * extracts the archive and returns its files; install passes each one through installPatchFile,
 * which journals the coming change and then has placeBeside copy the file next to its target and
 * rename it into place. The first failure undoes the journal; success syncs the changed folders
 * and commits. Files that cannot be replaced yet wait in the shield folder for restoreShieldFiles.
 * Paths build on the current folder or on m_root, so the current folder must not change meanwhile.
 */
#include "updater/PatchInstaller.h"

#include "updater/FolderSync.h"
#include "updater/UpdaterHost.h"

#include <cinch/Cinch.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <cstdio>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

const char kUpdater[] = "Updater";
const char kUpdaterIni[] = "Updater.ini";
const QString kFailed = QStringLiteral("更新补丁失败,请关闭后重试！");

// The box text of a write into folder (of `needed` bytes, 0 when not known)
// that failed: the disk's fault when it tells one (full, read-only), else
// `otherwise`.
QString writeFailureText(const QString &folder, qint64 needed, const QString &otherwise)
{
    const StorageFault::Kind kind = StorageFault::of(folder, needed);
    const QString text = StorageFault::text(kind, QStringLiteral("安装更新文件"));
    if (text.isEmpty())
        return otherwise;
    qCritical().noquote() << QStringLiteral("install into '%1' failed:").arg(folder) << StorageFault::name(kind);
    return text;
}

QByteArray localBytes(const QString &path)
{
    return QFile::encodeName(path);
}

// Looks at the entry itself, not at what a link points to: a dangling link counts as existing
// here, and a link to a folder is no folder for isRealFolder.
bool pathExists(const QString &path)
{
    struct stat st;
    return ::lstat(localBytes(path).constData(), &st) == 0;
}

bool isRealFolder(const QString &path)
{
    struct stat st;
    return ::lstat(localBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The bytes the archive's files take once unpacked, as its index says; 0
// when it cannot be read.
qint64 unpackedSize(const QString &zipFile)
{
    QuaZip zip(zipFile);
    if (!zip.open(QuaZip::mdUnzip))
        return 0;
    qint64 total = 0;
    for (const QuaZipFileInfo64 &info : zip.getFileInfoList64()) {
        // A size beyond the signed 64-bit range turns negative, and the second test subtracts
        // first so that the sum itself cannot overflow. Either way the total counts as not known.
        if (qint64(info.uncompressedSize) < 0
            || total > std::numeric_limits<qint64>::max() - qint64(info.uncompressedSize))
            return 0;
        total += qint64(info.uncompressedSize);
    }
    return total;
}

// Compares only the last part of each path and moves the first match. Called for the updater and
// then for its ini, [Updater, a, Updater.ini] becomes [a, Updater.ini, Updater] and then [a,
// Updater, Updater.ini].
void moveToEnd(QStringList &files, const char *name)
{
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i).section(QLatin1Char('/'), -1) == QLatin1String(name)) {
            files.append(files.takeAt(i));
            return;
        }
    }
}

} // namespace

PatchInstaller::PatchInstaller(UpdaterHost &host, const QStringList &shieldFiles)
    : m_host(host)
    , m_shieldFiles(shieldFiles)
    , m_root(QDir::current().canonicalPath())
{
}

QStringList PatchInstaller::unpack(const QString &patchVersion)
{
    const QString folder = QStringLiteral("./temp/patch_%1").arg(patchVersion);
    // Files left by an earlier try at the same version would otherwise lie among the new ones.
    QDir(folder).removeRecursively();
    const QString zip = QDir::currentPath() + QStringLiteral("/temp/patch.zip");
    const QStringList files = Cinch::getInstance()->extractDir(zip, folder);
    m_unpackFault = StorageFault::Kind::Unknown;
    if (files.isEmpty()) {
        // The extraction leaves nothing behind: the room it needed is
        // what the archive says its files take.
        m_unpackFault = StorageFault::of(folder, unpackedSize(zip));
        qDebug().noquote() << "patch uncompress failed:" << Cinch::getInstance()->lastError()
                           << StorageFault::name(m_unpackFault);
    }
    return files;
}

bool PatchInstaller::install(const QString &patchVersion, QStringList files, QString &failText)
{
    moveToEnd(files, kUpdater);
    moveToEnd(files, kUpdaterIni);
    qDebug().noquote() << "patch uncompress success.";
    if (!m_journal.open()) {
        failText = writeFailureText(m_root + QStringLiteral("/temp"), 0, kFailed);
        return false;
    }
    for (const QString &file : qAsConst(files)) {
        if (!installPatchFile(file, patchVersion, failText)) {
            m_journal.undo();
            return false;
        }
    }
    // Every rename and new folder is on disk before the journal that could
    // undo them goes.
    for (const QString &folder : qAsConst(m_changedFolders)) {
        // A failed sync is only logged: the files are in place by now and the installation still
        // counts as done.
        if (!FolderSync::syncFolder(folder))
            qWarning().noquote() << QStringLiteral("sync folder %1 failed.").arg(folder);
    }
    m_journal.commit();
    return true;
}

// Walks down from m_root and creates what is missing. For "a/b/c" with "a" present it journals and
// makes "a/b", then "a/b/c". The parent of each new folder is remembered for the sync, because
// that is where the new entry is stored.
bool PatchInstaller::makeFolders(const QString &relativeFolder, bool journaled)
{
    QString path = m_root;
    QString relative;
    for (const QString &part : relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (isRealFolder(path))
            continue;
        if (pathExists(path))
            return false; // a file or a link stands where a folder goes
        // Noted before mkdir: a stop between the two leaves an entry without a folder, not a
        // folder that no entry tells of.
        if (journaled && !m_journal.madeFolder(relative))
            return false;
        if (::mkdir(localBytes(path).constData(), 0755) != 0)
            return false;
        m_changedFolders.insert(QFileInfo(path).path());
    }
    return true;
}

bool PatchInstaller::placeBeside(const QString &source, const QString &target)
{
    // The copy lies in the target's own folder, and so on the same file system, where rename swaps
    // it in as one step. A leftover is unlinked first, since QFile::copy does not overwrite.
    const QString beside = target + QStringLiteral(".kwo-new");
    ::unlink(localBytes(beside).constData());
    if (!QFile::copy(source, beside))
        return false;
    // A program stays a program: the file keeps the bits of the one it
    // replaces, and gains the execute bits it was unpacked with (those the
    // archive gave it); a new file has those it was unpacked with.
    struct stat unpacked;
    struct stat replaced;
    if (::stat(localBytes(source).constData(), &unpacked) == 0) {
        // Only a regular file hands on its mode. For a link or a new name the unpacked bits count,
        // and the mask 0777 drops the set-user-id, set-group-id and sticky bits.
        const bool replacing = ::lstat(localBytes(target).constData(), &replaced) == 0 && S_ISREG(replaced.st_mode);
        ::chmod(localBytes(beside).constData(),
                replacing ? Cinch::replacementMode(replaced.st_mode, unpacked.st_mode) : unpacked.st_mode & 0777);
    }
    // Its bytes are on disk before it takes the target's name, so that a
    // power loss never leaves an empty file in its place.
    const bool synced = FolderSync::syncFile(beside);
    if (synced)
        InstallJournal::reach(InstallJournal::Point::Placing);
    if (!synced || ::rename(localBytes(beside).constData(), localBytes(target).constData()) != 0) {
        ::unlink(localBytes(beside).constData());
        return false;
    }
    m_changedFolders.insert(QFileInfo(target).path());
    return true;
}

bool PatchInstaller::installPatchFile(const QString &source, const QString &patchVersion, QString &failText)
{
    struct stat st;
    // Links, folders and missing files are passed over as done, so they do not stop the
    // installation.
    if (::lstat(localBytes(source).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    // What follows the patch folder is the path within the program folder:
    // "./temp/patch_7/bin/a.so" gives "bin/a.so", and the folder below becomes "bin". A path that
    // does not split into exactly two parts, or has nothing after the patch folder, is refused.
    const QStringList parts = source.split(QStringLiteral("/temp/patch_%1/").arg(patchVersion));
    if (parts.size() != 2 || parts.at(1).isEmpty()) {
        qDebug().noquote() << QStringLiteral("patch file path error. %1").arg(source);
        failText = QStringLiteral("补丁内文件路径错误,请关闭后重试！");
        return false;
    }
    const QString relative = parts.at(1);
    const QString folder = relative.contains(QLatin1Char('/')) ? relative.section(QLatin1Char('/'), 0, -2) : QString();
    if (!folder.isEmpty() && !makeFolders(folder, true)) {
        qDebug().noquote() << QStringLiteral("mkpath %1 failed.").arg(folder);
        failText = writeFailureText(m_root + QLatin1Char('/') + folder, 0,
                                    QStringLiteral("创建文件夹错误,请关闭后重试！"));
        return false;
    }
    const QString target = m_root + QLatin1Char('/') + relative;
    // The target's folder must lie in the program folder.
    const QString parent = QFileInfo(QFileInfo(target).path()).canonicalFilePath();
    // m_root is canonical too, so a linked folder that leads elsewhere is caught. The added slash
    // matters: without it "/opt/app2" would pass for a folder below "/opt/app".
    if (parent != m_root && !parent.startsWith(m_root + QLatin1Char('/'))) {
        qDebug().noquote() << QStringLiteral("patch file path error. %1").arg(source);
        failText = QStringLiteral("补丁内文件路径错误,请关闭后重试！");
        return false;
    }
    const bool updater = relative == QLatin1String(kUpdater);
    const bool exists = pathExists(target);
    // The running updater is replaced by a rename like any other file: the
    // program keeps running from its old copy.
    if (exists && (isRealFolder(target) || (!updater && !m_host.mayReplace(target)))) {
        // Decides between waiting and failing: a listed file goes to the shield, while an unlisted
        // one, or a folder standing in the way, ends the installation.
        if (!isRealFolder(target) && m_shieldFiles.contains(relative)) {
            const QString shieldFolder = QStringLiteral("temp/shield/") + folder;
            const QString shielded = m_root + QStringLiteral("/temp/shield/") + relative;
            if (!QDir(m_root).mkpath(shieldFolder) || !isRealFolder(QFileInfo(shielded).path())) {
                qDebug().noquote() << QStringLiteral("mkpath %1 failed.").arg(shieldFolder);
                failText = writeFailureText(m_root + QLatin1Char('/') + shieldFolder, 0,
                                            QStringLiteral("创建可忽略文件的临时文件夹错误,请关闭后重试！"));
                return false;
            }
            // The shield's folders are new entries too.
            for (QString made = QFileInfo(shielded).path(); made != m_root; made = QFileInfo(made).path())
                m_changedFolders.insert(QFileInfo(made).path());
            // For "bin/a.so" the loop has added "temp/shield", "temp" and the root, and
            // placeBeside adds "temp/shield/bin". The journal is told of the deferred copy before
            // it exists.
            if (m_journal.deferred(relative) && placeBeside(source, shielded))
                return true;
            qDebug().noquote() << QStringLiteral("remove local file failed. %1").arg(target);
            failText = writeFailureText(QFileInfo(shielded).path(), st.st_size, kFailed);
            return false;
        }
        qDebug().noquote() << QStringLiteral("remove local file failed. %1").arg(target);
        failText = kFailed;
        return false;
    }
    bool journaled = false;
    if (exists) {
        if (QFileInfo(target).isSymLink()) {
            // The link itself is replaced, never what it points at.
            char text[4096];
            const ssize_t n = ::readlink(localBytes(target).constData(), text, sizeof text);
            // readlink adds no terminating zero, so n gives the length.
            journaled = n > 0 && m_journal.replacedLink(relative, QFile::decodeName(QByteArray(text, int(n))));
        } else {
            const QString backupName = QString::number(++m_backups);
            const QString backup = QString::fromLatin1(InstallJournal::kBackup) + QLatin1Char('/') + backupName;
            // A hard link needs no second copy of the data, and it keeps the old bytes because the
            // target is later replaced by a rename and not written in place. Where linking fails,
            // a real copy serves.
            const bool saved = ::link(localBytes(target).constData(), localBytes(backup).constData()) == 0
                               || QFile::copy(target, backup);
            // The backup exists before the entry that names it, and the entry before the target
            // changes, so a stop at either point leaves no change without its backup.
            journaled = saved && m_journal.replaced(relative, backupName);
            if (journaled && updater)
                journaled = keepOldUpdater(target);
        }
    } else {
        journaled = m_journal.added(relative);
    }
    if (!journaled) {
        // The journal and the backups are written below "temp".
        qDebug().noquote() << QStringLiteral("copy patchs file failed. %1").arg(source);
        failText = writeFailureText(m_root + QStringLiteral("/temp"), exists ? QFileInfo(target).size() : 0, kFailed);
        return false;
    }
    if (!placeBeside(source, target)) {
        qDebug().noquote() << QStringLiteral("copy patchs file failed. %1").arg(source);
        failText = writeFailureText(QFileInfo(target).path(), st.st_size, kFailed);
        return false;
    }
    return true;
}

bool PatchInstaller::keepOldUpdater(const QString &target)
{
    // The previous updater also stays beside the new one, under a
    // time-stamped name, until the next update removes it.
    const QString aside = QStringLiteral("%1_%2").arg(
        QLatin1String(kUpdater), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    const QString asidePath = m_root + QLatin1Char('/') + aside;
    return m_journal.keptAside(QLatin1String(kUpdater), aside)
           && (::link(localBytes(target).constData(), localBytes(asidePath).constData()) == 0
               || QFile::copy(target, asidePath));
}

// The pattern fits the names that keepOldUpdater gives, for the years 2000 to 2099. Only the top
// level of the current folder is searched, and links and folders are left alone.
void PatchInstaller::cleanOldUpdaters()
{
    qDebug().noquote() << "check and delete old version update exe.";
    const QFileInfoList entries =
        QDir(QStringLiteral(".")).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && entry.fileName().contains(QLatin1String("Updater_20"))) {
            qDebug().noquote() << "clean old updater version: " << entry.fileName();
            QFile::remove(entry.filePath());
        }
    }
}

void PatchInstaller::restoreShieldFiles()
{
    const QString shieldFolder = m_root + QStringLiteral("/temp/shield");
    if (!isRealFolder(shieldFolder))
        return;
    const QStringList deferred = listFiles(shieldFolder);
    for (const QString &file : deferred) {
        const QString relative = file.mid(shieldFolder.size() + 1);
        const QString target = m_root + QLatin1Char('/') + relative;
        // A file that is absent or still in use stays deferred.
        if (!pathExists(target) || isRealFolder(target) || !m_host.mayReplace(target))
            continue;
        const QString folder = relative.contains(QLatin1Char('/')) ? relative.section(QLatin1Char('/'), 0, -2)
                                                                   : QString();
        // The target exists, so its folders do too; makeFolders serves here to refuse a path that
        // runs through a link. Nothing is journaled, as no installation is under way that could be
        // undone.
        if (!folder.isEmpty() && !makeFolders(folder, false))
            continue;
        // The file is in place for good before its deferred copy goes.
        if (placeBeside(file, target) && FolderSync::syncFolderOf(target))
            QFile::remove(file);
    }
    // listFiles passes over links and empty folders, so a shield that holds only those is removed
    // as well.
    if (listFiles(shieldFolder).isEmpty())
        QDir(shieldFolder).removeRecursively();
}

// Empties "temp" except for entries with "shield" in their name, whose files still wait for their
// targets. The journal and the backups lie below "temp" as well, so this must not run while an
// installation may still have to be undone.
void PatchInstaller::cleanTempFolder()
{
    qDebug().noquote() << "start clean temp patchs.";
    const QString temp = QDir::currentPath() + QStringLiteral("/temp/");
    if (!isRealFolder(temp))
        return;
    const QFileInfoList entries = QDir(temp).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                           | QDir::System);
    for (const QFileInfo &entry : entries) {
        qDebug().noquote() << entry.fileName();
        if (entry.fileName().contains(QLatin1String("shield")))
            continue;
        // isDir follows links. A link to a folder is therefore removed like a file, and the folder
        // it points to stays untouched.
        if (entry.isDir() && !entry.isSymLink()) {
            qDebug().noquote() << QStringLiteral("delete temp dir: %1 .").arg(entry.filePath());
            QDir(entry.filePath()).removeRecursively();
        } else {
            qDebug().noquote() << QStringLiteral("delete temp file: %1 .").arg(entry.filePath());
            QFile::remove(entry.filePath());
        }
    }
}

// Collects the files of all levels. Links are skipped, which keeps the walk within the folder and
// out of loops. The returned paths begin with the folder as it was given, a prefix that
// restoreShieldFiles cuts off again.
QStringList PatchInstaller::listFiles(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            files << listFiles(path);
        else
            files << path;
    }
    return files;
}

} // namespace updater
