#pragma once

#include <QString>

namespace dotbook {

// Where the library finds its files and services: version.ini in the program
// folder ([Host] collectorHost and configHost, [Device] deviceIdCommand) and
// et.json beside the program. Both folders can be replaced, e.g. by tests.
class DotbookSettings
{
public:
    static QString programDir();
    // An empty folder goes back to the application's folder.
    static void setProgramDir(const QString &dir);
    static QString whitelistDir();
    // An empty folder goes back to the program folder.
    static void setWhitelistDir(const QString &dir);

    static QString versionIniPath();
    static QString whitelistPath();

    // Base URLs, each ending with "/".
    static QString collectorHost();
    static QString configHost();
    static QString deviceIdCommand();

    static const char *const kDefaultCollectorHost;
    static const char *const kDefaultConfigHost;
    static const char *const kDefaultDeviceIdCommand;

private:
    static QString value(const QString &key, const QString &def);
};

} // namespace dotbook
