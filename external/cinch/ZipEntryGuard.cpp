#include "ZipEntryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace cinch {

ZipEntryGuard::ZipEntryGuard(const QString &destDir)
    : m_root(QFileInfo(destDir).canonicalFilePath())
{
}

QString ZipEntryGuard::targetPath(const QString &entryName, bool isLink, QString &why) const
{
    if (m_root.isEmpty()) {
        why = QStringLiteral("target folder missing");
        return {};
    }
    if (isLink) {
        why = QStringLiteral("link entry");
        return {};
    }
    // Archives made on Windows may use "\" as separator.
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':'))) {
        why = QStringLiteral("absolute path");
        return {};
    }
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..")) {
            why = QStringLiteral("\"..\" in path");
            return {};
        }
    }
    // A folder already on disk on the way must not lead elsewhere.
    QString current = m_root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts.at(i) == QLatin1String("."))
            continue;
        current += QLatin1Char('/') + parts.at(i);
        const QFileInfo info(current);
        if (info.isSymLink()) {
            why = QStringLiteral("path through a link");
            return {};
        }
    }
    const QString target = QDir::cleanPath(m_root + QLatin1Char('/') + name);
    if (target != m_root && !target.startsWith(m_root + QLatin1Char('/'))) {
        why = QStringLiteral("outside the target folder");
        return {};
    }
    if (QFileInfo(target).isSymLink()) {
        why = QStringLiteral("would overwrite a link");
        return {};
    }
    return target;
}

} // namespace cinch
