#pragma once

#include <QString>

#include <functional>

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

    // Told of each sync before it is made (tests follow the order of syncs
    // against the other steps of an installation).
    enum class Kind { File, Folder };
    using Hook = std::function<void(Kind, const QString &path)>;
    static void setHook(Hook hook);
};

} // namespace updater
