#pragma once

#include <QMetaType>
#include <QString>

// One camera, microphone or speaker as the bridge lists it.
struct CDeviceInfo
{
    QString deviceName; // shown to the user
    QString deviceId;   // handed back to the bridge and stored
    int deviceType = 0; // 1 microphone, 2 speaker, 3 camera
};
Q_DECLARE_METATYPE(CDeviceInfo)
