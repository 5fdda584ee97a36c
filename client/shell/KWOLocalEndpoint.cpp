#include "shell/KWOLocalEndpoint.h"

#include "common/RuntimeFolder.h"

#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a socket of this user is asked whether it is a running instance.
bool ownSocket(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

QString KWOLocalEndpoint::path(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name; // a full path names its own place
    const QString folder = kwo::RuntimeFolder::path();
    if (folder.isEmpty()) {
        qWarning() << "KWOLocalEndpoint: no private runtime folder for" << name;
        return QString();
    }
    return folder + QLatin1Char('/') + name;
}

KWOLocalEndpoint::Claim KWOLocalEndpoint::claim(QLocalServer &server, const QString &name, int probeWaitMs)
{
    const QString full = path(name);
    if (full.isEmpty())
        return Claim::Failed;
    QLockFile lock(full + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // only a dead holder makes the lock stale
    if (!lock.tryLock(kLockWaitMs)) {
        qWarning() << "KWOLocalEndpoint: cannot lock" << full << lock.error();
        return Claim::Failed;
    }
    if (ownSocket(full)) {
        QLocalSocket probe;
        probe.connectToServer(full, QIODevice::ReadWrite);
        if (probe.waitForConnected(probeWaitMs)) {
            probe.abort();
            return Claim::Taken;
        }
    }
    // Nobody answered: what stands there was left by a process that ended.
    QLocalServer::removeServer(full);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(full)) {
        qWarning() << "KWOLocalEndpoint: cannot listen on" << full << server.errorString();
        return Claim::Failed;
    }
    return Claim::Listening;
}
