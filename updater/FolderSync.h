#pragma once

#include <QString>

namespace updater {

// Makes what was written or renamed survive a power loss: a file's bytes,
// and a folder's entries (a rename or removal is kept by its folder).
class FolderSync
{
public:
    static bool syncFile(const QString &path);
    static bool syncFolder(const QString &folder);
    // The folder that holds path.
    static bool syncFolderOf(const QString &path);
};

} // namespace updater
