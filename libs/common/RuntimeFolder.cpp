#include "common/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace kwo {

namespace {

// The folder made (mode 0700) when it is missing, and taken when it is private.
QString ownFolder(const QString &parent)
{
    if (parent.isEmpty())
        return QString();
    const QString folder = parent + QStringLiteral("/kwo-runtime-") + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return RuntimeFolder::isPrivate(folder) ? folder : QString();
}

} // namespace

bool RuntimeFolder::isPrivate(const QString &folder)
{
    struct stat st;
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString RuntimeFolder::path()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.startsWith(QLatin1Char('/')) && isPrivate(runtime))
        return runtime;
    // Not the shared temporary folder: another user could make the name
    // there first, and remove it again between two starts, which would then
    // use different folders (and each be a first instance).
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    return ownFolder(cache);
}

} // namespace kwo
