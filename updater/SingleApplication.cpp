#include "updater/SingleApplication.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace updater {

QString SingleApplication::lockPath(const QString &key)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + key + QStringLiteral(".lock");
}

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
    , m_lock(new QLockFile(lockPath(key)))
{
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            m_running = true;
        } else {
            qDebug().noquote() << "Unable to create single instance.";
        }
    }
}

SingleApplication::~SingleApplication() = default;

} // namespace updater
