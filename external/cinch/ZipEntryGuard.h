#pragma once

#include <QString>

namespace cinch {

// Decides where an archive entry may be written below a target folder.
class ZipEntryGuard
{
public:
    // destDir must exist; its canonical form is the boundary.
    explicit ZipEntryGuard(const QString &destDir);

    // The path the entry would be written to, or empty text with why set
    // when the entry would land outside the folder: an absolute name, a
    // drive letter, a ".." step, a link entry, or a folder on disk on the
    // way that is a link.
    QString targetPath(const QString &entryName, bool isLink, QString &why) const;

private:
    QString m_root;
};

} // namespace cinch
