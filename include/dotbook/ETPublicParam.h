#pragma once

#include <QString>

// Public parameters sent with every batch of the normal channel. Callers fill
// u2 empty: the library replaces it with the device id.
struct ETPublicParam
{
    QString u2;
    qint32 rpad = 1;
    qint32 channelType = 1;
    QString os;
    QString app_ver;
    QString pd;
};
