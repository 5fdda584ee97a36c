#pragma once

#include "cinch_global.h"

#include <QString>

// Archive extraction. One object per process.
class CINCH_EXPORT Cinch
{
public:
    static Cinch *getInstance();

    // Unpacks the archive zipFile into destDir (created when missing).
    // kind names the archive format; "zip" is the one understood.
    // An archive with an entry that would land outside destDir (an absolute
    // path, a ".." step, a link, or a path through a link on disk) is refused
    // as a whole: nothing of it is written. Returns false with lastError()
    // set on refusal or failure.
    bool startExtract(const QString &zipFile, const QString &destDir, const QString &kind);

    // Why the last startExtract failed; empty after a success.
    QString lastError() const;

    Cinch(const Cinch &) = delete;
    Cinch &operator=(const Cinch &) = delete;

private:
    Cinch();
    ~Cinch();

    QString m_lastError;
};
