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
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    bool isRunning() const { return m_running; }
    // The lock file's path for a key (for tests).
    static QString lockPath(const QString &key);

private:
    bool m_running = false;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace updater
