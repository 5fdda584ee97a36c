#pragma once

#include <QString>

// Built-in hosts and names of the login library, read from the program
// folder's version.ini ([Host] section) with the shipped values as defaults.
// Each value is read when it is needed, so a changed file takes effect on the
// next request.
class LoginSettings
{
public:
    // The INI file read by every getter; empty means the program folder's
    // "version.ini".
    static void setIniPath(const QString &path);
    static QString iniPath();

    // Base URL of the passport service (student login and SMS code).
    static QString passportHost();
    // Base URLs of the teacher admin and teaching services.
    static QString adminHost();
    static QString teachingHost();
    // Mail domain appended to teacher accounts.
    static QString mailDomain();
    // The school web site (plain HTTP) serving the agreement pages; also the
    // home page handed to the account site as the return address.
    static QString webHost();
    // The account web site (HTTPS) serving the reset-password page.
    static QString accountHost();

    static QString userAgreementUrl();
    static QString privacyPolicyUrl();

private:
    static QString value(const char *key, const char *def);
};
