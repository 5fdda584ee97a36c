#pragma once

#include <QString>

class Login;

// The default user that the login window shows: the first picture of the
// login picture folder, named after the user (file name without ".png").
class KWOLoginDefaultUser
{
public:
    // The user name of a picture file name: a trailing ".png" removed,
    // whatever its case.
    static QString nameOf(const QString &imageName);
    // Loads loginDir/imageName and, when it is a picture, hands it and its
    // user name to the login window. False when there was nothing to hand.
    static bool apply(Login *login, const QString &loginDir, const QString &imageName);
};
