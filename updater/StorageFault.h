#pragma once

#include <QString>

namespace updater {

// Why writing into a folder failed, as far as the folder tells it: its file
// system is full (or has no room for what was to be written), or it may not
// be written here (read-only, or no rights). Told to the user in place of a
// bare failure.
class StorageFault
{
public:
    enum class Kind { Unknown, NoSpace, NoRights };

    // folder: where the write failed (its nearest existing folder is
    // looked at); needed: the bytes the write needed, 0 when not known.
    static Kind of(const QString &folder, qint64 needed);
    // The box text for a fault while doing (e.g. "保存更新文件"); empty for
    // Unknown.
    static QString text(Kind kind, const QString &doing);
    static const char *name(Kind kind);
};

} // namespace updater
