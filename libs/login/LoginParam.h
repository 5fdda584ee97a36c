#pragma once

#include <QString>

// Student login parameters: written by the login window, read when the
// login request is built.
struct LoginParam
{
    int loginType = 1;    // 1 password, 2 verification code
    QString validateCode; // the SMS code as typed
    QString password;     // plain text; hashed only into the request
    QString loginSystem = QStringLiteral("ptkwozxswin");
    QString username; // the phone number
};
