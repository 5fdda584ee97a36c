/*
 * Loads a picture file and passes it, with a user name taken from its file name, to the login
 * window.
 */
#include "shell/KWOLoginDefaultUser.h"

#include <login/Login.h>

#include <QPixmap>

QString KWOLoginDefaultUser::nameOf(const QString &imageName)
{
    QString name = imageName;
    // "pupil.PNG" gives "pupil"; other extensions stay part of the name.
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

bool KWOLoginDefaultUser::apply(Login *login, const QString &loginDir, const QString &imageName)
{
    if (!login || imageName.isEmpty())
        return false;
    const QPixmap picture(loginDir + QLatin1Char('/') + imageName);
    if (picture.isNull())
        return false;
    login->SetDefaultUserMsg(nameOf(imageName), picture);
    return true;
}
