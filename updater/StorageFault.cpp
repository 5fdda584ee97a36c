/*
 * Finds a reason for a failed write by asking the folder and its file system afterwards, not the
 * call that failed. The rights are tested before the room; text and name then put the answer into
 * words for the user and for the log.
 */
#include "updater/StorageFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace updater {

StorageFault::Kind StorageFault::of(const QString &folder, qint64 needed)
{
    QString existing = QFileInfo(folder).absoluteFilePath();
    // Climbs to the nearest folder that exists: when "temp/shield/bin" and "temp/shield" are
    // missing, "temp" is judged.
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
        existing = QFileInfo(existing).path();
    const QByteArray path = QFile::encodeName(existing);
    if (::access(path.constData(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return Kind::NoRights;
    struct statvfs fs = {};
    if (::statvfs(path.constData(), &fs) != 0)
        return Kind::Unknown;
    if (fs.f_flag & ST_RDONLY)
        return Kind::NoRights;
    const unsigned long long unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // With 10 free blocks of 4096 bytes, 40960 bytes are free, so a write of 50000 has no room.
    // Where f_files is 0 the file system gives no count of entries, and f_favail is not looked at.
    const unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * unit;
    // Not even one block, no file entry left, or less than the write needs.
    if (fs.f_bavail == 0 || (fs.f_files > 0 && fs.f_favail == 0)
        || (needed > 0 && free < static_cast<unsigned long long>(needed)))
        return Kind::NoSpace;
    return Kind::Unknown;
}

QString StorageFault::text(Kind kind, const QString &doing)
{
    switch (kind) {
    case Kind::NoSpace:
        return QStringLiteral("磁盘空间不足，无法%1，请清理磁盘后重试！").arg(doing);
    case Kind::NoRights:
        return QStringLiteral("没有写入权限（文件夹只读），无法%1，请检查后重试！").arg(doing);
    case Kind::Unknown:
        break;
    }
    return QString();
}

const char *StorageFault::name(Kind kind)
{
    switch (kind) {
    case Kind::NoSpace:
        return "no space left";
    case Kind::NoRights:
        return "no rights to write (read-only)";
    case Kind::Unknown:
        break;
    }
    return "unknown";
}

} // namespace updater
