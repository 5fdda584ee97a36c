/*
 * Tries to take two lock files while the application object is built: one for the given key and
 * one for the program folder. Each try ends in one of three ways: the lock is held, another
 * process holds it, or it could not be taken at all, and then the first such reason is kept as
 * text. Locks that were taken stay held as long as the object lives.
 */
#include "updater/SingleApplication.h"

#include "updater/StorageFault.h"

#include "common/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace updater {

namespace {

QString lockFailureText(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no private runtime folder for the lock");
    const StorageFault::Kind kind = StorageFault::of(QFileInfo(path).path(), 0);
    return QStringLiteral("cannot take the lock %1: %2").arg(path, QLatin1String(StorageFault::name(kind)));
}

} // namespace

QString SingleApplication::folderLockPath(const QString &programFolder)
{
    const QString folder = QDir(programFolder).canonicalPath();
    if (folder.isEmpty())
        return QString();
    // The canonical path gives one name for a folder however links lead to it. Half of the
    // digest's 64 hex digits are kept, which makes a short file name without slashes.
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
    return lockPath(QStringLiteral("Updater_folder_") + QString::fromLatin1(digest.toHex().left(32)));
}

QString SingleApplication::lockPath(const QString &key)
{
    // Only in a folder of this user's own: in a shared one another user
    // could hold the lock and keep every updater from running.
    const QString folder = kwo::RuntimeFolder::path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + key + QStringLiteral(".lock");
}

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
    , m_lock(new QLockFile(lockPath(key)))
{
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    m_locked = m_lock->tryLock(0);
    if (!m_locked) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            m_running = true;
        } else {
            qDebug().noquote() << "Unable to create single instance.";
            m_lockFailure = lockFailureText(lockPath(key));
        }
    }
    // Tried even when the key's lock failed, so that folderTaken has an answer of its own.
    // applicationDirPath needs the QApplication base, which is built by now.
    m_folderLock.reset(new QLockFile(folderLockPath(applicationDirPath())));
    m_folderLock->setStaleLockTime(0);
    m_folderLocked = m_folderLock->tryLock(0);
    if (!m_folderLocked) {
        if (m_folderLock->error() == QLockFile::LockFailedError) {
            m_folderTaken = true;
        } else {
            qDebug().noquote() << "Unable to lock the program folder.";
            if (m_lockFailure.isEmpty())
                m_lockFailure = lockFailureText(folderLockPath(applicationDirPath()));
        }
    }
}

SingleApplication::~SingleApplication() = default;

} // namespace updater
