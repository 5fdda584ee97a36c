#pragma once

#include <QList>
#include <QSize>
#include <QString>

// Facts about the machine the client runs on, in the wording the client
// stores in its application properties and sends with its reports.
// The *From* helpers take the raw system text so that the wording can be
// checked without depending on the machine.
class KWOMachineInfo
{
public:
    // 1.0 on desktops narrower than 2868 pixels, else 2.0. Works before the
    // application object exists; 1.0 when no display can be opened.
    static double uiScaleFactor();
    static double scaleFactorForWidth(int horizontalPixels);

    // Processor name ("model name" of /proc/cpuinfo); empty when missing.
    static QString cpuInfoText();
    static QString cpuInfoFrom(const QString &cpuinfo);

    // Pretty name of the system, its kernel and the bitness, e.g.
    // "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 64bit".
    static QString osInfoText();
    static QString osInfoFrom(const QString &osRelease, const QString &kernelName,
                              const QString &kernelRelease, const QString &machine);

    // "可用 %1 GB / 共 %2 GB", available and total memory in GiB.
    static QString memoryInfoText();
    static QString memoryInfoFrom(const QString &meminfo);

    // "(%1像素 x %2像素) x %3个" for each distinct screen size, in the order
    // the sizes first appear. Needs the application object.
    static QString screenInfoText();
    static QString screenInfoFrom(const QList<QSize> &screenSizes);

    // "Wired" or "Wireless" after the first adapter that has an IPv4
    // address with a mask and a gateway, whose name does not contain
    // "VMware"; "unKnown" when there is none.
    static QString netTypeText();
    // One adapter as netTypeFrom sees it.
    struct Adapter
    {
        QString name;
        bool hasAddressAndMask = false;
        bool wireless = false;
    };
    static QString netTypeFrom(const QList<Adapter> &adapters, const QString &procNetRoute);

    // The local address of the adapter that carries the default route;
    // the first IPv4 address of the host name when there is none.
    static QString clientIpText();

    // Interfaces that have a gateway in the routing table (/proc/net/route).
    static QStringList gatewayInterfacesFrom(const QString &procNetRoute);
    static QString defaultRouteInterfaceFrom(const QString &procNetRoute);

private:
    static QString readSystemFile(const QString &path);
};
