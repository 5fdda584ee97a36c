#pragma once

#include <QString>

namespace kwo {

// The user's private folder for local sockets and lock files: the single
// instance's name, the IPC hub's, the updater's lock. $XDG_RUNTIME_DIR when
// it is a private folder of this user; else a folder of the user's own in
// the user's cache folder ("kwo-runtime-<uid>" under $XDG_CACHE_HOME or
// ~/.cache), which no other user can make or remove, made with mode 0700
// and used only when it is a real folder that this user owns and nobody else
// may enter. Never a shared folder such as the temporary one, where another
// user could make the name first or remove it between two starts.
class RuntimeFolder
{
public:
    // The folder; empty when none of them can be had.
    static QString path();
    // True for a real folder (not a link) owned by this user with no access
    // for group or others.
    static bool isPrivate(const QString &folder);
};

} // namespace kwo
