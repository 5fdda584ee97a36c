#include "Cinch.h"

#include "ZipEntryGuard.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <sys/stat.h>

namespace {

struct Entry
{
    QString name;
    QString target;
    bool isDir = false;
};

// Unix mode bits live in the upper half of the external attributes.
bool isLinkEntry(const QuaZipFileInfo64 &info)
{
    const quint32 mode = info.externalAttr >> 16;
    return (mode & S_IFMT) == S_IFLNK;
}

bool copyEntry(QuaZip &zip, const Entry &entry, QString &error)
{
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read entry ") + entry.name;
        return false;
    }
    QDir().mkpath(QFileInfo(entry.target).absolutePath());
    QFile out(entry.target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("cannot write ") + entry.target;
        return false;
    }
    char buffer[64 * 1024];
    qint64 n = 0;
    while ((n = in.read(buffer, sizeof buffer)) > 0) {
        if (out.write(buffer, n) != n) {
            error = QStringLiteral("cannot write ") + entry.target;
            return false;
        }
    }
    in.close();
    if (n < 0 || in.getZipError() != UNZ_OK) {
        error = QStringLiteral("damaged entry ") + entry.name;
        return false;
    }
    return true;
}

} // namespace

Cinch::Cinch() = default;
Cinch::~Cinch() = default;

Cinch *Cinch::getInstance()
{
    static Cinch instance;
    return &instance;
}

QString Cinch::lastError() const
{
    return m_lastError;
}

bool Cinch::startExtract(const QString &zipFile, const QString &destDir, const QString &kind)
{
    m_lastError.clear();
    auto fail = [this, &zipFile](const QString &why) {
        m_lastError = why;
        qWarning() << "Cinch::startExtract" << zipFile << "refused:" << why;
        return false;
    };
    if (kind.compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("unknown archive kind ") + kind);

    QuaZip zip(zipFile);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("cannot open archive"));
    if (!QDir().mkpath(destDir))
        return fail(QStringLiteral("cannot create ") + destDir);

    // Every entry is checked before the first byte is written, so that a
    // refused archive leaves the folder as it was.
    const cinch::ZipEntryGuard guard(destDir);
    QVector<Entry> entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(QStringLiteral("cannot read the archive's index"));
        QString why;
        const QString target = guard.targetPath(info.name, isLinkEntry(info), why);
        if (target.isEmpty())
            return fail(QStringLiteral("entry \"%1\": %2").arg(info.name, why));
        entries.append({info.name, target, info.name.endsWith(QLatin1Char('/'))});
    }
    if (zip.getZipError() != UNZ_OK)
        return fail(QStringLiteral("cannot read the archive's index"));

    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        const Entry &entry = entries.at(index);
        if (entry.isDir) {
            QDir().mkpath(entry.target);
            continue;
        }
        QString error;
        if (!copyEntry(zip, entry, error))
            return fail(error);
    }
    return true;
}
