/*
 * Creates folders from backslash-written paths and clears aged files out of a folder tree. Both
 * functions recurse: makePath climbs to the first parent that exists and makes the missing parts
 * on the way back, while removeOldFiles goes down into each real subfolder.
 */
#include "updater/FolderTools.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace updater {

namespace {

QString onDisk(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// For ".\temp\" the calls go to ".\temp" and then ".", which exists; "temp" is made on the way
// back, and the empty part after the last "\" needs nothing.
bool makePath(const QString &path)
{
    if (QFileInfo(onDisk(path)).isDir()) {
        qDebug().noquote() << QStringLiteral("%1 exists,don't need make.").arg(path);
        return true;
    }
    const int cut = path.lastIndexOf(QLatin1Char('\\'));
    // This ends the recursion and makes nothing itself. For "new\sub" the caller's mkpath then
    // makes both parts, since it creates missing parents too.
    if (cut < 0) {
        qDebug().noquote() << QStringLiteral("%1 not contain char '\\'.").arg(path);
        return true;
    }
    const QString parent = path.left(cut);
    const QString last = path.mid(cut + 1);
    if (!makePath(parent))
        return false;
    if (last.isEmpty())
        return true;
    if (!QDir(onDisk(parent)).mkpath(last)) {
        qDebug().noquote() << QStringLiteral("make path : %1 failed.").arg(path);
        return false;
    }
    return true;
}

void removeOldFiles(const QString &folder)
{
    const QDir dir(folder);
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                    | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString path = QStringLiteral("%1/%2").arg(folder, entry.fileName());
        // Tested before isDir(), which follows links: a link to a folder would otherwise be walked
        // into.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            removeOldFiles(path);
            continue;
        }
        // Whole days by integer division: 691200 seconds give 8 and the file goes, 691199 give 7
        // and it stays. qAbs treats a date in the future the same way.
        if (qAbs(entry.lastModified().secsTo(now)) / 86400 >= 8) {
            QFile::remove(path);
            qDebug().noquote() << QStringLiteral("remove file:%1").arg(path);
        }
    }
}

} // namespace updater
