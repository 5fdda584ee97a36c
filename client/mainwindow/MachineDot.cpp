/*
 * Collects five application properties at the moment of the call and turns them into JSON text; a
 * property not set yet appears as an empty string instead of being left out.
 */
#include "mainwindow/MachineDot.h"

#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

QString machineDotValue()
{
    const QJsonObject machine{{"cpuInfo", qApp->property(kwo::appkey::CpuInfo).toString()},
                              {"OSInfo", qApp->property(kwo::appkey::OSInfo).toString()},
                              {"gpuInfo", qApp->property(kwo::appkey::GpuInfo).toString()},
                              {"memoryInfo", qApp->property(kwo::appkey::MemoryInfo).toString()},
                              {"maxSizeInfo", qApp->property(kwo::appkey::MaxSizeInfo).toString()}};
    // toJson() without an argument gives the indented form with line breaks.
    return QString::fromUtf8(QJsonDocument(machine).toJson());
}
