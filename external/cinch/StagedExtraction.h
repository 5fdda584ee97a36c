#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QuaZip;

namespace cinch {

// Unpacks one archive all or nothing: every entry is first written to a
// staging folder inside the target, and only when all of them came out whole
// are they moved into place; a failure while moving puts back what was there
// before. Nothing of the archive is left behind on failure.
class StagedExtraction
{
public:
    struct Entry
    {
        QString relative; // "/"-separated; folders end with "/"
        qint64 declaredSize = 0;
        // Permission bits the file is created with (the umask applies);
        // a file that replaces another keeps the other's bits instead, and
        // gains these execute bits (Cinch::replacementMode).
        unsigned mode = 0666;
    };

    // root: canonical target folder. maxBytes bounds what is written.
    StagedExtraction(const QString &root, qint64 maxBytes);
    ~StagedExtraction();
    StagedExtraction(const StagedExtraction &) = delete;
    StagedExtraction &operator=(const StagedExtraction &) = delete;

    // entries in archive order, one per archive entry (the zip is walked
    // again in the same order).
    bool run(QuaZip &zip, const QVector<Entry> &entries, QString &error);

private:
    bool stage(QuaZip &zip, const QVector<Entry> &entries, QString &error);
    bool writeEntry(QuaZip &zip, const Entry &entry, const QString &staged, QString &error);
    bool commit(const QVector<Entry> &entries, QString &error);
    bool makeFolders(const QString &relativeFolder);
    void rollBack();

    QString m_root;
    QString m_staging;
    qint64 m_maxBytes;
    qint64 m_written = 0;
    QStringList m_createdFolders;              // absolute, in creation order
    QVector<QPair<QString, QString>> m_placed; // target, backup (empty: none)
};

} // namespace cinch
