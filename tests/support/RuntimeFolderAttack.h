#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Another local user's move against the runtime folder when
// $XDG_RUNTIME_DIR is not set: with TMPDIR and XDG_CACHE_HOME pointed below
// base (for the object's life), the folders of the temporary folder that a
// program of this user would fall back to (Qt's "runtime-<user>" and
// "kwo-runtime-<uid>") are made first, owned by another user (nobody) and
// open to all. Needs root to give the folders away; possible() says so.
class RuntimeFolderAttack
{
public:
    explicit RuntimeFolderAttack(const std::string &base);
    ~RuntimeFolderAttack();
    RuntimeFolderAttack(const RuntimeFolderAttack &) = delete;
    RuntimeFolderAttack &operator=(const RuntimeFolderAttack &) = delete;

    bool possible() const { return m_possible; }
    // The folder the program's own would be in the temporary folder.
    QString tempFolder() const;
    QString cacheFolder() const { return m_cache; }
    // Removes the other user's folders again.
    void withdraw();

private:
    QString m_temp;
    QString m_cache;
    QByteArray m_savedTmp, m_savedCache, m_savedRuntime;
    bool m_possible = false;
};

} // namespace testsupport
