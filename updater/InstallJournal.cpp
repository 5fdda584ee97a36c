#include "InstallJournal.h"

#include <QDebug>
#include <QDir>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace updater {

const char *const InstallJournal::kFile = "./temp/install.journal";
const char *const InstallJournal::kBackup = "./temp/backup";

namespace {

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

InstallJournal::InstallJournal()
    : m_file(QString::fromLatin1(kFile))
{
}

InstallJournal::~InstallJournal() = default;

bool InstallJournal::open()
{
    QDir(QString::fromLatin1(kBackup)).removeRecursively();
    return QDir().mkpath(QString::fromLatin1(kBackup)) && m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool InstallJournal::write(const QStringList &fields)
{
    QByteArray line;
    for (const QString &field : fields) {
        if (!line.isEmpty())
            line += '\t';
        line += QUrl::toPercentEncoding(field);
    }
    line += '\n';
    return m_file.write(line) == line.size() && m_file.flush() && ::fsync(m_file.handle()) == 0;
}

bool InstallJournal::movedAside(const QString &relative, const QString &asideName)
{
    return write({QStringLiteral("M"), relative, asideName});
}

bool InstallJournal::madeFolder(const QString &relativeFolder)
{
    return write({QStringLiteral("D"), relativeFolder});
}

bool InstallJournal::added(const QString &relative)
{
    return write({QStringLiteral("A"), relative});
}

bool InstallJournal::replaced(const QString &relative, const QString &backupName)
{
    return write({QStringLiteral("R"), relative, backupName});
}

bool InstallJournal::replacedLink(const QString &relative, const QString &linkText)
{
    return write({QStringLiteral("L"), relative, linkText});
}

bool InstallJournal::deferred(const QString &relative)
{
    return write({QStringLiteral("S"), relative});
}

void InstallJournal::commit()
{
    m_file.close();
    m_file.remove();
    QDir(QString::fromLatin1(kBackup)).removeRecursively();
}

bool InstallJournal::rollBack()
{
    QFile file(QString::fromLatin1(kFile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QStringList> lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        QStringList fields;
        for (const QByteArray &field : raw.split('\t'))
            fields << QUrl::fromPercentEncoding(field);
        lines.prepend(fields);
    }
    file.close();
    const QString backup = QString::fromLatin1(kBackup) + QLatin1Char('/');
    for (const QStringList &f : lines) {
        const QString kind = f.value(0);
        const QString target = QStringLiteral("./") + f.value(1);
        qDebug().noquote() << "roll back" << kind << f.value(1);
        if (kind == QLatin1String("R")) {
            ::rename(local(backup + f.value(2)).constData(), local(target).constData());
        } else if (kind == QLatin1String("L")) {
            const QString beside = target + QStringLiteral(".kwo-undo");
            ::unlink(local(beside).constData());
            if (::symlink(local(f.value(2)).constData(), local(beside).constData()) == 0)
                ::rename(local(beside).constData(), local(target).constData());
        } else if (kind == QLatin1String("A")) {
            ::unlink(local(target).constData());
        } else if (kind == QLatin1String("M")) {
            ::rename(local(QStringLiteral("./") + f.value(2)).constData(), local(target).constData());
        } else if (kind == QLatin1String("S")) {
            ::unlink(local(QStringLiteral("./temp/shield/") + f.value(1)).constData());
        } else if (kind == QLatin1String("D")) {
            ::rmdir(local(target).constData());
        }
    }
    file.remove();
    QDir(backup).removeRecursively();
    return true;
}

} // namespace updater
