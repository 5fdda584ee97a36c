#pragma once

#include <QSet>
#include <QString>

namespace cinch {

// Decides where an archive entry may be written below a target folder.
// The work per entry is linear in the length of its name: the name is
// split once, and each folder on disk on the way is looked at only once per
// guard (folders that do not exist yet end the walk).
class ZipEntryGuard
{
public:
    // Longest entry name and longest single name part, in bytes, that a
    // Linux file system can take.
    static constexpr int kMaxNameBytes = 4096;
    static constexpr int kMaxPartBytes = 255;

    // destDir must exist; its canonical form is the boundary.
    explicit ZipEntryGuard(const QString &destDir);

    const QString &root() const { return m_root; }

    // The entry's name relative to the folder, with "/" separators (a "\"
    // of an archive made on Windows counts as one), "." parts dropped and a
    // trailing "/" kept for folders; empty text with why set when the entry
    // would land outside the folder: an absolute name, a drive letter, a
    // ".." step, a link entry, a name too long for the file system, or a
    // folder on disk on the way that is a link or no folder.
    QString relativePath(const QString &entryName, bool isLink, QString &why);

private:
    bool folderChainIsSafe(const QStringList &parts, int count, QString &why);

    QString m_root;
    QSet<QString> m_checkedFolders; // relative folders whose way down was checked
};

} // namespace cinch
