#pragma once

#include <QString>
#include <QVariant>

// Reads the program folder's version.ini (INI, UTF-8), where the built-in
// hosts and the other tunables of the network library live.
class NetworkSettings
{
public:
    // applicationDirPath() + "/version.ini".
    static QString versionIniPath();
    // The value of key ("Group/name") in the INI file iniPath, or def when
    // the file or the key is missing or the value is empty.
    static QVariant value(const QString &iniPath, const QString &key, const QVariant &def = QVariant());
};
