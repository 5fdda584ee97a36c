/*
 * Supplies just the constructor; messages pass through the class's signal.
 */
#include "shell/IPCReceiver.h"

IPCReceiver::IPCReceiver(QObject *parent)
    : QObject(parent)
{
}
