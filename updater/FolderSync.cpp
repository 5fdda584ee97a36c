#include "FolderSync.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace updater {

namespace {

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool FolderSync::syncFile(const QString &path)
{
    return syncPath(path, O_RDONLY | O_NOFOLLOW);
}

bool FolderSync::syncFolder(const QString &folder)
{
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

bool FolderSync::syncFolderOf(const QString &path)
{
    return syncFolder(QFileInfo(path).path());
}

} // namespace updater
