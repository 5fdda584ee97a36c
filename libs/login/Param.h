#pragma once

#include "login/LoginParam.h"

#include <QObject>
#include <QString>

class Dotbook;

// The login library's shared state: its own event-tracking object and the
// student login parameters. One object per loaded library, never destroyed.
class Param : public QObject
{
    Q_OBJECT
public:
    static Param *instance();

    // A new Dotbook becomes the library's event-tracking object; an earlier
    // one stays alive but is no longer used.
    static void createDotbook();
    static Dotbook *dotbook();
    // Fills the public parameters of the library's Dotbook.
    static void setPublicParam(const QString &appVersion);

    static LoginParam loginParam();
    static void setLoginParam(int loginType, const QString &username, const QString &password,
                              const QString &validateCode);

private:
    Param() = default;

    LoginParam m_loginParam;
    Dotbook *m_dotbook = nullptr;
};
