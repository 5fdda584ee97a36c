#pragma once

#include <string>

namespace RYL {

// A file of the virtual-camera package that is about to be run or loaded.
// It is trusted only when it is a regular file and both it and its folder
// belong to root or the current user and are writable by no one else: a
// file that another user could replace is never run.
class RyPackageFile
{
public:
    // False when the file is missing; a refused file is also logged.
    static bool trusted(const std::string &path);
};

} // namespace RYL
