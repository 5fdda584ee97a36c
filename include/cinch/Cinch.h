#pragma once

#include "cinch/cinch_global.h"

#include <QString>
#include <QStringList>

// Archive extraction. One object per process; it may be used from several
// threads, one extraction per call.
class CINCH_EXPORT Cinch
{
public:
    // Bounds on what one archive may unpack to, unless changed.
    static constexpr qint64 kDefaultMaxTotalSize = qint64(2) * 1024 * 1024 * 1024;
    static constexpr int kDefaultMaxEntryCount = 65536;

    static Cinch *getInstance();

    // Unpacks the archive zipFile into destDir (created when missing).
    // kind names the archive format; "zip" is the one understood.
    // An archive with an entry that would land outside destDir (an absolute
    // path, a ".." step, a link, or a path through a link on disk), with more
    // entries than maxEntryCount() or unpacking to more than maxTotalSize()
    // bytes is refused as a whole. Extraction is all or nothing: on any
    // refusal or failure (a damaged entry, a full disk) nothing of the
    // archive is written and files it would have replaced stay as they were.
    // Returns false with lastError() set on refusal or failure.
    bool startExtract(const QString &zipFile, const QString &destDir, const QString &kind);

    // Unpacks the zip archive zipFile into destDir as startExtract does and
    // returns the paths of its entries, files and folders, each destDir as
    // given followed by "/" and the entry's name (one per name, in archive
    // order); empty when nothing was extracted.
    QStringList extractDir(const QString &zipFile, const QString &destDir);

    // The permission bits of a file that replaces one with replacedMode,
    // packed with packedMode: the replaced file's bits, plus the execute
    // bits of the packed ones where the file may be read (so a file that
    // becomes a program runs, and a program stays one). An archive that
    // records no Unix modes packs without execute bits.
    static unsigned replacementMode(unsigned replacedMode, unsigned packedMode);

    // Why the last extraction failed; empty after a success.
    QString lastError() const;

    // Bounds for later extractions (settings of the caller).
    void setMaxTotalSize(qint64 bytes);
    qint64 maxTotalSize() const;
    void setMaxEntryCount(int count);
    int maxEntryCount() const;

    Cinch(const Cinch &) = delete;
    Cinch &operator=(const Cinch &) = delete;

private:
    Cinch();
    ~Cinch();

    struct Private;
    Private *d;
};
