/*
 * Builds a program folder inside a temporary directory and makes it the current folder of the
 * whole process until the object goes. Files are written and read by paths relative to that
 * folder, and a snapshot turns a tree into a map, so two states can be compared with ==. The
 * current folder and the updater's two singletons are process-wide, so objects alive at the same
 * time share them.
 */
#include "ProgramFolder.h"

#include "updater/UpdaterConfig.h"
#include "updater/VersionInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace testupdater {

ProgramFolder::ProgramFolder(const QByteArray &ini)
    : m_path(QString::fromStdString(m_dir.file("program/current")))
    , m_previous(QDir::currentPath())
{
    QDir().mkpath(m_path);
    write(QStringLiteral("Updater.ini"), ini);
    QDir::setCurrent(m_path);
    // Drops what an earlier test in this process left in the singletons.
    updater::UpdaterConfig::instance() = updater::UpdaterConfig();
    updater::VersionInfo::instance() = updater::VersionInfo();
}

ProgramFolder::~ProgramFolder()
{
    // Runs before the members are destroyed, so the process has left the folder by the time m_dir
    // goes.
    QDir::setCurrent(m_previous);
}

void ProgramFolder::write(const QString &relative, const QByteArray &content, bool executable) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

QByteArray ProgramFolder::read(const QString &relative) const
{
    QFile f(file(relative));
    // A missing file and an empty one both give an empty result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> ProgramFolder::snapshot(const QString &skipPrefix) const
{
    // Every string starts with the empty string, so an empty prefix passed on would leave out
    // every entry.
    return snapshotOf(m_path, skipPrefix.isEmpty() ? QStringList() : QStringList{skipPrefix});
}

QMap<QString, QByteArray> ProgramFolder::snapshotOf(const QString &folder, const QStringList &skipPrefixes)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // Compares plain text, not path parts: "temp" leaves out "temp/a" and also "temp.txt".
        if (std::any_of(skipPrefixes.begin(), skipPrefixes.end(),
                        [&](const QString &prefix) { return relative.startsWith(prefix); }))
            continue;
        const QFileInfo info(path);
        QFile f(path);
        // Links are tested first because isDir() follows them, and a link to a folder would be
        // recorded as a folder.
        if (info.isSymLink())
            out.insert(relative, "-> " + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            out.insert(relative + "/", QByteArray());
        else
            out.insert(relative, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return out;
}

QByteArray ProgramFolder::ini(int appId, const QString &version, const QString &checkUrl, const QString &shield,
                              const QString &mutex)
{
    QByteArray text = "[normal]\nappId=" + QByteArray::number(appId) + "\nplatformId=2\nversion=" + version.toUtf8()
                      + "\nLNKName=kwo\nExeName=Client\ncheckVersionUrl=" + checkUrl.toUtf8() + "\n";
    if (!shield.isEmpty())
        text += "[shield]\nfiles=" + shield.toUtf8() + "\n";
    if (!mutex.isEmpty())
        text += "[mutex]\nfiles=" + mutex.toUtf8() + "\n";
    return text;
}

} // namespace testupdater
