#pragma once

#include <QString>

// Hosts and programs of the shell's network services, read from the
// program folder's version.ini with the built-in values as defaults.
class KWOServiceSettings
{
public:
    // [Host] refreshTokenHost: the login service that renews access tokens.
    static QString refreshTokenHost();
    // [Host] websocketHost: the notification service, as "wss://host[:port]".
    static QString websocketHost();
    // [Program] monitor: the companion program started with the
    // application header; relative names are taken below the program folder.
    static QString monitorProgram();
    // [Program] companion: the companion program kept running beside the
    // client (default "Harlow"), below the program folder when relative;
    // "" when the key is there with an empty value (no companion).
    static QString companionProgram();
    // [Program] companionPort: the loopback port of the companion message
    // channel (default 23333).
    static int companionPort();

private:
    static QString value(const QString &key, const QString &defaultValue);
    // The key's value as written (trimmed); present tells whether the key is there.
    static QString writtenValue(const QString &key, bool *present = nullptr);
};
