/*
 * Finds the settings file in the running program's own directory, whatever the working directory
 * is, and reads values from it. The path is looked up once, while the file itself is opened anew
 * for each value.
 */
#include "rycommon/RyCommonConfig.h"

#include "rycommon/IniFile.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace RYL {

namespace {
std::string readProgramPath()
{
    char buffer[PATH_MAX + 1];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}
} // namespace

std::string RyCommonConfig::programPath()
{
    // The running program stays where it was started from: looked up once
    // (every HTTP transfer looks at the settings file beside it).
    static const std::string path = readProgramPath();
    return path;
}

std::string RyCommonConfig::programDir()
{
    const std::string path = programPath();
    const auto slash = path.rfind('/');
    // An empty path, left by a failed lookup, ends here too and means the working directory.
    // Otherwise "/opt/app/run" gives "/opt/app/", slash kept for iniPath.
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

std::string RyCommonConfig::iniPath()
{
    return programDir() + "RyCommon.ini";
}

bool RyCommonConfig::iniExists()
{
    struct stat st;
    // stat follows links, so a link to a regular file counts, a directory does not.
    return ::stat(iniPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RyCommonConfig::value(const std::string &section, const std::string &key, const std::string &defaultValue)
{
    return IniFile::readValue(iniPath(), section, key, defaultValue);
}

std::string RyCommonConfig::urlValue(const std::string &section, const std::string &key)
{
    if (!iniExists())
        return std::string();
    std::string url = value(section, key);
    if (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace RYL
