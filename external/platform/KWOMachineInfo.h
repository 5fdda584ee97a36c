#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Facts about the machine the client runs on, in the wording the client
// stores in its application properties and sends with its reports.
// The *From* helpers take the raw system text so that the wording can be
// checked without depending on the machine.
class KWOMachineInfo
{
public:
    // 1.0 when the primary monitor is narrower than 2868 pixels, else 2.0.
    // Works before the application object exists; 1.0 when no display can
    // be opened.
    static double uiScaleFactor();
    static double scaleFactorForWidth(int horizontalPixels);

    // One monitor of the X screen, as the window system lays them out.
    struct Monitor
    {
        QRect geometry;
        bool primary = false;
    };
    // Width of the primary monitor: the one marked primary, else the one at
    // the screen's origin, else the first; rootWidth when there is none.
    static int primaryMonitorWidth(const QList<Monitor> &monitors, int rootWidth);
    // The monitors of the default screen of the display named by $DISPLAY
    // (empty when none can be read) and the width of that screen.
    static QList<Monitor> displayMonitors(int *rootWidth = nullptr);

    // Processor name: "model name" of /proc/cpuinfo, or on machines that have
    // none, the first of the other naming fields it has; empty when missing.
    static QString cpuInfoText();
    static QString cpuInfoFrom(const QString &cpuinfo);

    // Pretty name of the system, its kernel and the machine's bitness, e.g.
    // "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 64bit". wordBits is the
    // machine's word size in bits.
    static QString osInfoText();
    static QString osInfoFrom(const QString &osRelease, const QString &kernelName, const QString &kernelRelease,
                              int wordBits);
    // The text of the first os-release file that can be read:
    // /etc/os-release, then /usr/lib/os-release.
    static QString osReleaseText(const QStringList &candidates = {QStringLiteral("/etc/os-release"),
                                                                  QStringLiteral("/usr/lib/os-release")});
    // Value of one os-release variable, with its shell quoting and escapes
    // removed.
    static QString osReleaseValue(const QString &osRelease, const QString &key);

    // "可用 %1 GB / 共 %2 GB", available and total memory in GiB.
    static QString memoryInfoText();
    static QString memoryInfoFrom(const QString &meminfo);

    // "(%1像素 x %2像素) x %3个" for each distinct screen size, in the order
    // the sizes first appear, joined by "、 ". Needs the application object.
    static QString screenInfoText();
    static QString screenInfoFrom(const QList<QSize> &screenSizes);

    // The kind of the first adapter that has an IPv4 address with a mask
    // and a gateway and is no virtual machine's adapter: "Wired" for wired
    // Ethernet, "Wireless" for Wi-Fi, "unKnown" for any other kind (VPN
    // tunnels, point-to-point links) and when there is none.
    static QString netTypeText();
    // One adapter as netTypeFrom sees it.
    enum class AdapterKind { Other, Ethernet, Wifi };
    struct Adapter
    {
        QString name;
        bool hasAddressAndMask = false;
        AdapterKind kind = AdapterKind::Other;
    };
    static QString netTypeFrom(const QList<Adapter> &adapters, const QString &procNetRoute);
    // Adapters that virtual-machine software adds to the host (VMware,
    // VirtualBox, libvirt), by name, without regard to case.
    static bool isVirtualMachineAdapter(const QString &name);

    // The local address of the adapter that carries the default route;
    // the first IPv4 address of the host name when there is none.
    static QString clientIpText();

    // Interfaces that have a gateway in the routing table (/proc/net/route).
    static QStringList gatewayInterfacesFrom(const QString &procNetRoute);
    static QString defaultRouteInterfaceFrom(const QString &procNetRoute);

    // The device id: the processor identification (leaf 1: EDX, then EAX),
    // each as 8 upper-case hexadecimal digits. Machines without that
    // instruction use the first 16 hexadecimal digits of /etc/machine-id.
    static QString processorIdText();
    static QString processorIdFrom(quint32 edx, quint32 eax);

private:
    static QString readSystemFile(const QString &path);
};
