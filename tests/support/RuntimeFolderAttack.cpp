/*
 * Sets up a temporary folder in which both fallback runtime folders already exist under another
 * owner, and points this process's environment at it. The constructor saves three variables before
 * changing them, then makes the folders if it runs as root; the destructor removes the folders and
 * puts the variables back. Making and removing go through the same computed pair of paths, so they
 * must agree on the temporary folder.
 */
#include "RuntimeFolderAttack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <pwd.h>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {
constexpr uid_t kNobody = 65534;

QStringList attacked(const QString &temp)
{
    const passwd *user = ::getpwuid(::geteuid());
    // The order matters: tempFolder() takes the last entry, for user id 0 "<temp>/kwo-runtime-0".
    return {temp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user ? user->pw_name : ""),
            temp + QStringLiteral("/kwo-runtime-") + QString::number(::geteuid())};
}
} // namespace

RuntimeFolderAttack::RuntimeFolderAttack(const std::string &base)
    : m_temp(QString::fromStdString(base) + QStringLiteral("/shared-tmp"))
    , m_cache(QString::fromStdString(base) + QStringLiteral("/cache"))
    , m_savedTmp(qgetenv("TMPDIR"))
    , m_savedCache(qgetenv("XDG_CACHE_HOME"))
    , m_savedRuntime(qgetenv("XDG_RUNTIME_DIR"))
{
    QDir().mkpath(m_temp);
    ::chmod(QFile::encodeName(m_temp).constData(), 01777);
    qputenv("TMPDIR", m_temp.toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_cache.toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    if (::geteuid() != 0)
        return;
    m_possible = true;
    for (const QString &folder : attacked(m_temp)) {
        const QByteArray name = QFile::encodeName(folder);
        // The umask can narrow mkdir's mode, so chmod sets it again. A folder that already exists
        // makes mkdir fail and possible() false.
        m_possible = m_possible && ::mkdir(name.constData(), 0777) == 0 && ::chmod(name.constData(), 0777) == 0
                     && ::chown(name.constData(), kNobody, kNobody) == 0;
    }
}

RuntimeFolderAttack::~RuntimeFolderAttack()
{
    withdraw();
    const auto restore = [](const char *name, const QByteArray &value) {
        // qgetenv gave null for a variable that was not set, so it is unset again rather than left
        // empty.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("TMPDIR", m_savedTmp);
    restore("XDG_CACHE_HOME", m_savedCache);
    restore("XDG_RUNTIME_DIR", m_savedRuntime);
}

QString RuntimeFolderAttack::tempFolder() const
{
    return attacked(m_temp).last();
}

void RuntimeFolderAttack::withdraw()
{
    for (const QString &folder : attacked(m_temp)) {
        QFileInfo info(folder);
        // A folder that has another owner by now is left alone.
        if (info.isDir() && info.ownerId() == kNobody)
            QDir(folder).removeRecursively();
    }
}

} // namespace testsupport
