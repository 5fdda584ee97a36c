#include "RyPackageFile.h"

#include "RyEngineLog.h"

#include "rycommon/RyLogParams.h"

#include <sys/stat.h>
#include <unistd.h>

namespace RYL {

namespace {
bool privateTo(const struct stat &st)
{
    const bool ownOwner = st.st_uid == 0 || st.st_uid == ::getuid();
    return ownOwner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

bool RyPackageFile::trusted(const std::string &path)
{
    struct stat file;
    if (path.empty() || ::stat(path.c_str(), &file) != 0)
        return false;
    struct stat folder;
    const std::string dir = folderOf(path);
    const bool ok = S_ISREG(file.st_mode) && privateTo(file) && ::stat(dir.c_str(), &folder) == 0
                    && S_ISDIR(folder.st_mode) && privateTo(folder);
    if (!ok)
        W(RyLogParams().add("MOD", "beautyManager").add("package", "refused").add("path", path), 4);
    return ok;
}

} // namespace RYL
