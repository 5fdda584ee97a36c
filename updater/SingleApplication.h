#pragma once

#include <QApplication>
#include <QLockFile>
#include <memory>

namespace updater {

// The updater's application object; at most one process per key runs at a
// time. The key's lock file lives in the user's runtime folder; a lock left
// by a process that died is taken over. There is no message channel between
// instances (no checkForMessage poll, no messageAvailable): nothing sends or
// listens for such a message, and the lock alone keeps a second one out.
// A second lock, of the program folder, is held beside it: the key names the
// version that Updater.ini gave at the start, which an installation under
// way (or its roll-back) may change, so that two updaters of one folder
// could hold different keys; the folder's lock keeps the second one from
// undoing or changing what the first one installs.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    // Another process holds the key's lock or the program folder's.
    bool isRunning() const { return m_running || m_folderTaken; }
    // Another process holds the key's lock.
    bool keyTaken() const { return m_running; }
    // Another process holds the program folder's lock: this one must not
    // change the folder (nor undo an installation that was cut short, which
    // may be that process's, under way).
    bool folderTaken() const { return m_folderTaken; }
    // This process holds the program folder's lock, and the key's lock is
    // either its own or another's (keyTaken, which "-not_check_single"
    // passes). A lock that could not be taken for another reason than its
    // holder (a runtime folder that is read-only, full or missing) leaves
    // this false: nothing tells then whether another updater changes the
    // folder, and this one must not.
    bool locked() const { return m_folderLocked && (m_locked || m_running); }
    // Why a lock could not be taken, for the log; empty when both are held.
    QString lockFailure() const { return m_lockFailure; }
    // The lock file's path for a key (for tests).
    static QString lockPath(const QString &key);
    // The lock file's path for a program folder (for tests).
    static QString folderLockPath(const QString &programFolder);

private:
    bool m_running = false;
    bool m_folderTaken = false;
    bool m_locked = false;
    bool m_folderLocked = false;
    QString m_lockFailure;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLockFile> m_folderLock;
};

} // namespace updater
