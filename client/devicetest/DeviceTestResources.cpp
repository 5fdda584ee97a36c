#include "devicetest/DeviceTestResources.h"

#include <QtGlobal>
#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDeviceTestResources()
{
    Q_INIT_RESOURCE(kwodevicetest);
}

void DeviceTestResources::ensure()
{
    static const bool done = (initDeviceTestResources(), true);
    (void)done;
}
