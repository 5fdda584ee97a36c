/*
 * Unpacks zip archives into a directory for the whole process through one shared instance. Both
 * public ways in, startExtract and extractDir, run the same private extract, which first walks the
 * index and checks each entry and then hands the accepted list to StagedExtraction for writing.
 * They differ in the result: a plain success flag, or the full paths of the entries. Either way
 * the reason of a failure is kept for lastError and a success clears it. The limits are atomics
 * and the error text has a mutex, so they can be set and read from other threads.
 */
#include "cinch/Cinch.h"

#include "cinch/StagedExtraction.h"
#include "cinch/ZipEntryGuard.h"

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <sys/stat.h>

namespace {

// Unix mode bits live in the upper half of the external attributes.
bool isLinkEntry(const QuaZipFileInfo64 &info)
{
    // For example, attributes 0xA1FF0000 give the mode 0120777, whose type bits are those of a
    // symbolic link.
    const quint32 mode = info.externalAttr >> 16;
    return (mode & S_IFMT) == S_IFLNK;
}

// The permission bits an archive made on a Unix system gives a file;
// set-user and set-group id are never taken over.
unsigned fileMode(const QuaZipFileInfo64 &info)
{
    const quint32 mode = info.externalAttr >> 16;
    // Mode 0104755 gives 0755. An entry not marked as a regular file, such as one without Unix
    // mode bits, gets 0666.
    return (mode & S_IFMT) == S_IFREG ? (mode & 0777) : 0666;
}

} // namespace

struct Cinch::Private
{
    mutable QMutex mutex;
    QString lastError;
    std::atomic<qint64> maxTotalSize{kDefaultMaxTotalSize};
    std::atomic<int> maxEntryCount{kDefaultMaxEntryCount};

    // The entries' relative names, or an empty list with why set.
    bool extract(const QString &zipFile, const QString &destDir, QStringList &names, QString &why);
    void setError(const QString &zipFile, const QString &why);
};

Cinch::Cinch()
    : d(new Private)
{
}

Cinch::~Cinch()
{
    delete d;
}

unsigned Cinch::replacementMode(unsigned replacedMode, unsigned packedMode)
{
    const unsigned kept = replacedMode & 0777;
    // The replaced file's permissions stay, and the packed execute bits are added only for those
    // who may read. With 0640 replaced by 0755, the read bits 0440 shift to 0110, which lets 0110
    // of the packed 0111 through: the result is 0750.
    return kept | (packedMode & 0111 & ((kept & 0444) >> 2));
}

Cinch *Cinch::getInstance()
{
    static Cinch instance;
    return &instance;
}

QString Cinch::lastError() const
{
    QMutexLocker lock(&d->mutex);
    return d->lastError;
}

void Cinch::setMaxTotalSize(qint64 bytes)
{
    d->maxTotalSize = bytes;
}

qint64 Cinch::maxTotalSize() const
{
    return d->maxTotalSize;
}

void Cinch::setMaxEntryCount(int count)
{
    d->maxEntryCount = count;
}

int Cinch::maxEntryCount() const
{
    return d->maxEntryCount;
}

void Cinch::Private::setError(const QString &zipFile, const QString &why)
{
    // An empty reason means success: it is not logged but still overwrites the error of an earlier
    // run.
    if (!why.isEmpty())
        qWarning() << "Cinch: extracting" << zipFile << "refused:" << why;
    QMutexLocker lock(&mutex);
    lastError = why;
}

bool Cinch::Private::extract(const QString &zipFile, const QString &destDir, QStringList &names, QString &why)
{
    QuaZip zip(zipFile);
    if (!zip.open(QuaZip::mdUnzip)) {
        why = QStringLiteral("cannot open archive");
        return false;
    }
    // Each limit is read once, so a setter called during the run affects only the next extraction.
    const int entryLimit = maxEntryCount;
    const qint64 sizeLimit = maxTotalSize;
    if (zip.getEntriesCount() > entryLimit) {
        why = QStringLiteral("more than %1 entries").arg(entryLimit);
        return false;
    }
    // Must be asked before mkpath, which would make the answer always true; failAndTidy relies on
    // it.
    const bool created = !QFileInfo::exists(destDir);
    if (!QDir().mkpath(destDir)) {
        why = QStringLiteral("cannot create ") + destDir;
        return false;
    }
    auto failAndTidy = [&](const QString &reason) {
        why = reason;
        // rmdir removes only an empty directory, so files already in it are not deleted. Parent
        // directories that mkpath made along the way stay.
        if (created)
            QDir().rmdir(destDir);
        return false;
    };

    // Every entry is checked before the first byte is written.
    cinch::ZipEntryGuard guard(destDir);
    QVector<cinch::StagedExtraction::Entry> entries;
    QSet<QString> seen;
    qint64 declared = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return failAndTidy(QStringLiteral("cannot read the archive's index"));
        // Counts the entries actually walked, as the number the archive states about itself was
        // all the earlier check had.
        if (entries.size() >= entryLimit)
            return failAndTidy(QStringLiteral("more than %1 entries").arg(entryLimit));
        QString reason;
        const QString relative = guard.relativePath(info.name, isLinkEntry(info), reason);
        if (relative.isEmpty())
            return failAndTidy(QStringLiteral("entry \"%1\": %2").arg(info.name.left(200), reason));
        declared += qint64(info.uncompressedSize);
        if (declared > sizeLimit || qint64(info.uncompressedSize) < 0)
            return failAndTidy(QStringLiteral("the archive unpacks to more than %1 bytes").arg(sizeLimit));
        entries.append({relative, qint64(info.uncompressedSize), fileMode(info)});
        QString name = relative;
        // A directory entry "a/" is listed as "a", so the names returned have no trailing slash;
        // the entry passed on for extraction keeps it.
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        // A name that comes twice is listed once, at its first place, though both entries stay in
        // the list to extract.
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    // The loop ends in the same way after the last entry and on a read error; only the error code
    // tells them apart.
    if (zip.getZipError() != UNZ_OK)
        return failAndTidy(QStringLiteral("cannot read the archive's index"));

    cinch::StagedExtraction extraction(guard.root(), sizeLimit);
    QString error;
    if (!extraction.run(zip, entries, error))
        return failAndTidy(error);
    return true;
}

bool Cinch::startExtract(const QString &zipFile, const QString &destDir, const QString &kind)
{
    // Refused before the archive is opened or the destination created; "ZIP" and "zip" are both
    // accepted.
    if (kind.compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0) {
        d->setError(zipFile, QStringLiteral("unknown archive kind ") + kind);
        return false;
    }
    QStringList names;
    QString why;
    const bool ok = d->extract(zipFile, destDir, names, why);
    d->setError(zipFile, ok ? QString() : why);
    return ok;
}

QStringList Cinch::extractDir(const QString &zipFile, const QString &destDir)
{
    QStringList names;
    QString why;
    const bool ok = d->extract(zipFile, destDir, names, why);
    d->setError(zipFile, ok ? QString() : why);
    if (!ok)
        return {};
    QString base = destDir;
    // Trailing slashes go so that the join adds just one: "/tmp/out/" and "a/b" give
    // "/tmp/out/a/b".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.append(base + QLatin1Char('/') + name);
    return paths;
}
