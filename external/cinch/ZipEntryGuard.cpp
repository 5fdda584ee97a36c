/*
 * Turns an entry name into a clean path below the root, or refuses it with a reason.
 * relativePath() first judges the text of the name and then the disk, where folderChainIsSafe()
 * walks the folders on the way. Parents that passed are kept in m_checkedFolders and are not
 * looked at again during the guard's life.
 */
#include "cinch/ZipEntryGuard.h"

#include <QFileInfo>
#include <QStringList>

namespace cinch {

ZipEntryGuard::ZipEntryGuard(const QString &destDir)
    : m_root(QFileInfo(destDir).canonicalFilePath())
{
}

QString ZipEntryGuard::relativePath(const QString &entryName, bool isLink, QString &why)
{
    // canonicalFilePath() gives an empty text for a folder that does not exist.
    if (m_root.isEmpty()) {
        why = QStringLiteral("target folder missing");
        return {};
    }
    if (isLink) {
        why = QStringLiteral("link entry");
        return {};
    }
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':'))) {
        why = QStringLiteral("absolute path");
        return {};
    }
    if (name.toUtf8().size() > kMaxNameBytes) {
        why = QStringLiteral("name too long");
        return {};
    }
    const bool folder = name.endsWith(QLatin1Char('/'));
    QStringList parts;
    // Skipping empty parts folds double slashes: "a\.\b//c/" ends up as "a/b/c/".
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            why = QStringLiteral("\"..\" in path");
            return {};
        }
        if (part == QLatin1String("."))
            continue;
        // Limits are in bytes, not characters: 200 letters of two UTF-8 bytes each make 400 and
        // are refused.
        if (part.toUtf8().size() > kMaxPartBytes) {
            why = QStringLiteral("name too long");
            return {};
        }
        parts.append(part);
    }
    if (parts.isEmpty()) {
        why = QStringLiteral("empty name");
        return {};
    }
    // A folder entry's own folder counts as a folder on the way.
    if (!folderChainIsSafe(parts, folder ? parts.size() : parts.size() - 1, why))
        return {};
    // The walk above stops at the parent of a file, so the last part needs its own test.
    if (!folder && QFileInfo(m_root + QLatin1Char('/') + parts.join(QLatin1Char('/'))).isSymLink()) {
        why = QStringLiteral("would overwrite a link");
        return {};
    }
    QString relative = parts.join(QLatin1Char('/'));
    if (folder)
        relative += QLatin1Char('/');
    return relative;
}

bool ZipEntryGuard::folderChainIsSafe(const QStringList &parts, int count, QString &why)
{
    // Entries of one folder share the walk; a name is hashed once.
    const QString parent = QStringList(parts.mid(0, count)).join(QLatin1Char('/'));
    // A count of 0 is a file directly in the root, with no folder to check.
    if (count == 0 || m_checkedFolders.contains(parent))
        return true;
    QString path = m_root;
    for (int i = 0; i < count; ++i) {
        path += QLatin1Char('/') + parts.at(i);
        const QFileInfo info(path);
        // Comes before exists(), which follows links and would report a dangling one as missing.
        if (info.isSymLink()) {
            why = QStringLiteral("path through a link");
            return false;
        }
        if (!info.exists())
            break; // nothing deeper exists on disk yet
        if (!info.isDir()) {
            why = QStringLiteral("path through a file");
            return false;
        }
    }
    m_checkedFolders.insert(parent);
    return true;
}

} // namespace cinch
