#pragma once

#include <string>

namespace RYL {

// A file of the virtual-camera package that is about to be run or loaded.
// It is trusted only when the file it names (after every symbolic link) is
// a regular file and it and every folder above it, up to the root, belong
// to root or the current user and are writable by no one else (a folder
// with the sticky bit, such as /tmp, may be writable by all: nobody else
// can replace what is ours in it). A file that another user could replace
// is never run.
class RyPackageFile
{
public:
    // The resolved path of a trusted file, to be run or loaded as it is;
    // empty when the file is missing or refused (a refusal is logged).
    static std::string trustedPath(const std::string &path);
};

} // namespace RYL
