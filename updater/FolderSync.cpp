/*
 * Flushes a file's bytes or a folder's entries to disk with fsync. The public calls differ in the
 * open flags they pass to one helper, which first tells the hook and then opens, syncs and closes
 * the path.
 */
#include "updater/FolderSync.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace updater {

namespace {

FolderSync::Hook &hook()
{
    static FolderSync::Hook h;
    return h;
}

// The hook hears of a sync even when the open below then fails.
bool syncPath(FolderSync::Kind kind, const QString &path, int flags)
{
    if (hook())
        hook()(kind, path);
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

void FolderSync::setHook(Hook h)
{
    hook() = std::move(h);
}

bool FolderSync::syncFile(const QString &path)
{
    // O_NOFOLLOW makes the open fail when the last part of path is a symbolic link, so a link's
    // target is not synced in its place.
    return syncPath(Kind::File, path, O_RDONLY | O_NOFOLLOW);
}

bool FolderSync::syncFolder(const QString &folder)
{
    return syncPath(Kind::Folder, folder, O_RDONLY | O_DIRECTORY);
}

bool FolderSync::syncFolderOf(const QString &path)
{
    // For "./temp/install.journal" this is "./temp"; a bare file name gives ".".
    return syncFolder(QFileInfo(path).path());
}

} // namespace updater
