#include "rylivertc/RyPackageFile.h"

#include "rylivertc/RyEngineLog.h"

#include "rycommon/RyLogParams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace RYL {

namespace {
bool ownedByUs(const struct stat &st)
{
    return st.st_uid == 0 || st.st_uid == ::getuid();
}

bool privateTo(const struct stat &st)
{
    return ownedByUs(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder on the way to the file: ours and closed to others, or a shared
// folder whose sticky bit keeps others from replacing its entries.
bool safeFolder(const std::string &dir)
{
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !ownedByUs(st))
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

std::string resolved(const std::string &path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The file and its folders, the resolved path being absolute and free of
// links, "." and "..".
bool safeChain(const std::string &real)
{
    struct stat file;
    if (real.empty() || real[0] != '/' || ::lstat(real.c_str(), &file) != 0 || !S_ISREG(file.st_mode)
        || !privateTo(file))
        return false;
    for (std::string::size_type slash = real.rfind('/');; slash = real.rfind('/', slash - 1)) {
        if (!safeFolder(slash == 0 ? "/" : real.substr(0, slash)))
            return false;
        if (slash == 0)
            return true;
    }
}
} // namespace

std::string RyPackageFile::trustedPath(const std::string &path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::string();
    const std::string real = resolved(path);
    if (safeChain(real))
        return real;
    W(RyLogParams().add("MOD", "beautyManager").add("package", "refused").add("path", path).add("target", real), 4);
    return std::string();
}

} // namespace RYL
