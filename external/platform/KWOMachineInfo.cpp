/*
 * Describes the machine as short texts and numbers: processor, system, memory, screens, network
 * and interface scale. Most facts come in two steps: a function that reads the live source, such
 * as /proc, sysfs, X11 or Qt, passes what it found to a "From" function that works on its
 * arguments alone. Nothing is cached, so each call reads its source again. A source that cannot be
 * read counts as empty text and leads to an empty result or a fallback value.
 */
#include "platform/KWOMachineInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QSysInfo>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <sys/utsname.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {
// The first width that is scaled by two: 2867 pixels still give 1.0, 2868 give 2.0.
constexpr int kHighResolutionWidth = 2868;

// Value of "key: value" lines (/proc/cpuinfo, /proc/meminfo).
QString fieldValue(const QString &text, const QString &key)
{
    // The first matching line wins, so /proc/cpuinfo yields the entry of its first processor. Keys
    // must match whole and in case: "cpu" does not match "cpu MHz".
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Only the first colon separates, so a value may contain colons itself.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

// One os-release value with the shell's quoting removed: single quotes keep
// everything, double quotes and bare text take "\\" escapes; bare blanks end
// the value.
QString unquoteShellValue(const QString &raw)
{
    QString out;
    // Holds the quote character that is open, or a null character outside quotes. Quoted and bare
    // pieces join as in a shell: "a b"c gives a bc.
    QChar quote;
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (quote == QLatin1Char('\'')) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (quote == QLatin1Char('"')) {
            if (c == quote)
                quote = QChar();
            else if (c == QLatin1Char('\\') && i + 1 < raw.size() && QStringLiteral("$`\"\\").contains(raw.at(i + 1)))
                out += raw.at(++i);
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            // Takes the next character literally, even a blank or a quote. A backslash at the very
            // end has nothing to escape and is kept.
            out += raw.at(++i);
        } else if (c.isSpace()) {
            break;
        } else {
            out += c;
        }
    }
    return out;
}

double kibToGib(const QString &value)
{
    // "/proc/meminfo" values read "16303712 kB".
    const QString number = value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // 16303712 kB gives about 15.55. An empty or unreadable value converts to 0.
    return number.toDouble() / (1024.0 * 1024.0);
}

// Rows of /proc/net/route after the header: interface, destination, gateway.
struct RouteRow
{
    QString iface;
    // Both numbers stay in the byte order of the kernel's hexadecimal text; the code only compares
    // them with zero, where the order does not matter.
    quint32 destination = 0;
    quint32 gateway = 0;
};

QList<RouteRow> routeRows(const QString &procNetRoute)
{
    QList<RouteRow> rows;
    const QStringList lines = procNetRoute.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 to skip the header line.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cols = lines.at(i).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (cols.size() < 3)
            continue;
        // A row counts only if both numbers parse; otherwise a damaged field would read as 0 and
        // pass for a default route or a missing gateway.
        bool okDest = false;
        bool okGw = false;
        RouteRow row;
        row.iface = cols.at(0);
        row.destination = cols.at(1).toUInt(&okDest, 16);
        row.gateway = cols.at(2).toUInt(&okGw, 16);
        if (okDest && okGw)
            rows.append(row);
    }
    return rows;
}
} // namespace

// Callers cannot tell a missing or unreadable file from an empty one: all give an empty string.
QString KWOMachineInfo::readSystemFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // /proc files report size 0: read until the end instead of by size.
    return QString::fromUtf8(file.readAll());
}

double KWOMachineInfo::scaleFactorForWidth(int horizontalPixels)
{
    return horizontalPixels < kHighResolutionWidth ? 1.0 : 2.0;
}

// Prefers the monitor marked primary, then the one at the origin, then the first in the list. The
// root width serves only when there are no monitors, since it can span several of them.
int KWOMachineInfo::primaryMonitorWidth(const QList<Monitor> &monitors, int rootWidth)
{
    for (const Monitor &monitor : monitors) {
        if (monitor.primary)
            return monitor.geometry.width();
    }
    for (const Monitor &monitor : monitors) {
        if (monitor.geometry.topLeft() == QPoint(0, 0))
            return monitor.geometry.width();
    }
    return monitors.isEmpty() ? rootWidth : monitors.first().geometry.width();
}

// Asks the X server directly, so it needs no QGuiApplication. rootWidth may be null; otherwise it
// is set to 0 first and stays 0 if no display can be opened.
QList<KWOMachineInfo::Monitor> KWOMachineInfo::displayMonitors(int *rootWidth)
{
    QList<Monitor> monitors;
    if (rootWidth)
        *rootWidth = 0;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return monitors;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return monitors;
    const int screen = DefaultScreen(display);
    if (rootWidth)
        *rootWidth = DisplayWidth(display, screen);
    // Monitors came with RandR 1.5; an older server leaves only the screen.
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The extension query must come first, as the version may only be asked of a server that has
    // RandR. An older version leaves the list empty but the root width set.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        // True asks for active monitors only. The result may be null, which both the loop and the
        // release below check.
        XRRMonitorInfo *infos = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
        for (int i = 0; infos && i < count; ++i) {
            Monitor monitor;
            monitor.geometry = QRect(infos[i].x, infos[i].y, infos[i].width, infos[i].height);
            monitor.primary = infos[i].primary;
            monitors.append(monitor);
        }
        if (infos)
            XRRFreeMonitors(infos);
    }
    XCloseDisplay(display);
    return monitors;
}

double KWOMachineInfo::uiScaleFactor()
{
    int rootWidth = 0;
    const QList<Monitor> monitors = displayMonitors(&rootWidth);
    // Without any display information the interface stays unscaled. An empty list with a known
    // root width goes on, and that width then decides.
    if (monitors.isEmpty() && rootWidth <= 0)
        return 1.0;
    return scaleFactorForWidth(primaryMonitorWidth(monitors, rootWidth));
}

QString KWOMachineInfo::cpuInfoFrom(const QString &cpuinfo)
{
    // x86 names the processor in "model name"; other machines use other
    // fields (ARM "Processor" or "Model"/"Hardware", MIPS "cpu model",
    // POWER "cpu", RISC-V "uarch", s390x only "vendor_id").
    static const char *const keys[] = {"model name", "Processor", "cpu model", "cpu",
                                       "uarch",      "Model",     "Hardware",  "vendor_id"};
    // The order of the keys decides, not the order of the lines: "model name" wins even if
    // "vendor_id" stands above it in the text.
    for (const char *key : keys) {
        const QString value = fieldValue(cpuinfo, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    // 64-bit ARM may give no more than the designer's and the part's codes.
    const QString implementer = fieldValue(cpuinfo, QStringLiteral("CPU implementer"));
    const QString part = fieldValue(cpuinfo, QStringLiteral("CPU part"));
    // For example, implementer 0x41 and part 0xd0c give "CPU implementer 0x41 part 0xd0c".
    if (!implementer.isEmpty())
        return QStringLiteral("CPU implementer %1 part %2").arg(implementer, part).trimmed();
    return QString();
}

QString KWOMachineInfo::cpuInfoText()
{
    return cpuInfoFrom(readSystemFile(QStringLiteral("/proc/cpuinfo")));
}

QString KWOMachineInfo::osReleaseValue(const QString &osRelease, const QString &key)
{
    const QStringList lines = osRelease.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // The equals sign belongs to the comparison, so that asking for ID does not match the
        // ID_LIKE line.
        if (trimmed.startsWith(key + QLatin1Char('=')))
            return unquoteShellValue(trimmed.mid(key.size() + 1));
    }
    return QString();
}

// Returns the first candidate with any content; an empty file is passed over like a missing one.
QString KWOMachineInfo::osReleaseText(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        const QString text = readSystemFile(path);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// The name "Example 1" with kernel "Linux", release "6.1.0" and 64 bits gives "Example 1 Linux
// 6.1.0 64bit". Without PRETTY_NAME the text starts with the kernel.
QString KWOMachineInfo::osInfoFrom(const QString &osRelease, const QString &kernelName, const QString &kernelRelease,
                                   int wordBits)
{
    const QString pretty = osReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"));
    const QString kernel = (kernelName + QLatin1Char(' ') + kernelRelease).trimmed();
    const QString text = pretty.isEmpty() ? kernel : pretty + QLatin1Char(' ') + kernel;
    return text.trimmed() + (wordBits >= 64 ? QStringLiteral(" 64bit") : QStringLiteral(" 32bit"));
}

QString KWOMachineInfo::osInfoText()
{
    struct utsname names = {};
    // Stands in if uname fails; the release then stays empty and is trimmed away.
    QString sysname = QStringLiteral("Linux");
    QString release;
    if (uname(&names) == 0) {
        sysname = QString::fromLocal8Bit(names.sysname);
        release = QString::fromLocal8Bit(names.release);
    }
    // The client is built for the machine it runs on, so its own word size
    // is the machine's.
    return osInfoFrom(osReleaseText(), sysname, release, QSysInfo::WordSize);
}

QString KWOMachineInfo::memoryInfoFrom(const QString &meminfo)
{
    // A field that is absent shows as 0.00 instead of making the whole text empty.
    const double total = kibToGib(fieldValue(meminfo, QStringLiteral("MemTotal")));
    const double available = kibToGib(fieldValue(meminfo, QStringLiteral("MemAvailable")));
    return QStringLiteral("可用 %1 GB / 共 %2 GB")
        .arg(QString::number(available, 'f', 2), QString::number(total, 'f', 2));
}

QString KWOMachineInfo::memoryInfoText()
{
    return memoryInfoFrom(readSystemFile(QStringLiteral("/proc/meminfo")));
}

QString KWOMachineInfo::screenInfoFrom(const QList<QSize> &screenSizes)
{
    // The two lists run in parallel: counts[i] is the number of screens of size distinct[i]. Sizes
    // keep the order in which they first appear, so two screens of 1920 x 1080 and one of 1280 x
    // 720 give two entries, with counts 2 and 1.
    QList<QSize> distinct;
    QList<int> counts;
    for (const QSize &size : screenSizes) {
        const int at = distinct.indexOf(size);
        if (at < 0) {
            distinct.append(size);
            counts.append(1);
        } else {
            ++counts[at];
        }
    }
    QStringList entries;
    for (int i = 0; i < distinct.size(); ++i)
        entries << QStringLiteral("(%1像素 x %2像素) x %3个")
                       .arg(distinct.at(i).width())
                       .arg(distinct.at(i).height())
                       .arg(counts.at(i));
    return entries.join(QStringLiteral("、 "));
}

QString KWOMachineInfo::screenInfoText()
{
    QList<QSize> sizes;
    // Screens exist only under a QGuiApplication. With a plain QCoreApplication, or none, the
    // result is an empty text.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens) {
            // Device pixels, as the display reports them.
            const QSize logical = screen->geometry().size();
            // A logical 1280 x 720 at ratio 1.5 is listed as 1920 x 1080.
            sizes.append(logical * screen->devicePixelRatio());
        }
    }
    return screenInfoFrom(sizes);
}

QStringList KWOMachineInfo::gatewayInterfacesFrom(const QString &procNetRoute)
{
    QStringList names;
    const QList<RouteRow> rows = routeRows(procNetRoute);
    for (const RouteRow &row : rows) {
        // A zero gateway marks a directly attached network. An interface can have several routes
        // through gateways, but its name is listed once.
        if (row.gateway != 0 && !names.contains(row.iface))
            names.append(row.iface);
    }
    return names;
}

QString KWOMachineInfo::defaultRouteInterfaceFrom(const QString &procNetRoute)
{
    const QList<RouteRow> rows = routeRows(procNetRoute);
    for (const RouteRow &row : rows) {
        // Destination 0 is the default route; the first such row in the table wins.
        if (row.destination == 0 && row.gateway != 0)
            return row.iface;
    }
    return QString();
}

bool KWOMachineInfo::isVirtualMachineAdapter(const QString &name)
{
    // Compares in lower case. "vmware" may stand anywhere in the name, while the shorter prefixes
    // count only at its start.
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("vmware")))
        return true;
    // Host-side adapters on Linux: VMware's vmnet1/vmnet8, VirtualBox's
    // host-only vboxnet0, libvirt's virbr0.
    for (const char *prefix : {"vmnet", "vboxnet", "virbr"}) {
        if (lower.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// The first adapter that has an address, is not a virtual machine's and has a gateway route
// decides alone. If its kind is Other, the answer is "unKnown" even when a wired adapter follows,
// so the order of the list matters.
QString KWOMachineInfo::netTypeFrom(const QList<Adapter> &adapters, const QString &procNetRoute)
{
    const QStringList withGateway = gatewayInterfacesFrom(procNetRoute);
    for (const Adapter &adapter : adapters) {
        if (!adapter.hasAddressAndMask || isVirtualMachineAdapter(adapter.name))
            continue;
        if (!withGateway.contains(adapter.name))
            continue;
        switch (adapter.kind) {
        case AdapterKind::Ethernet:
            return QStringLiteral("Wired");
        case AdapterKind::Wifi:
            return QStringLiteral("Wireless");
        case AdapterKind::Other:
            // Leaves only the switch; the break after it ends the search.
            break;
        }
        break;
    }
    return QStringLiteral("unKnown");
}

QString KWOMachineInfo::netTypeText()
{
    QList<Adapter> adapters;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        Adapter adapter;
        adapter.name = iface.name();
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            // One IPv4 address with a netmask is enough; an adapter with only IPv6 addresses is
            // not considered.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.netmask().isNull())
                adapter.hasAddressAndMask = true;
        }
        // The sysfs entries are tested before the plain Ethernet type, so a wireless card that is
        // reported as Ethernet still counts as Wi-Fi.
        const QString sys = QStringLiteral("/sys/class/net/") + iface.name();
        if (iface.type() == QNetworkInterface::Wifi || QFile::exists(sys + QStringLiteral("/wireless"))
            || QFile::exists(sys + QStringLiteral("/phy80211")))
            adapter.kind = AdapterKind::Wifi;
        else if (QFile::exists(sys + QStringLiteral("/tun_flags")))
            adapter.kind = AdapterKind::Other; // a tun or tap device (VPN), even when it looks like Ethernet
        else if (iface.type() == QNetworkInterface::Ethernet)
            adapter.kind = AdapterKind::Ethernet;
        adapters.append(adapter);
    }
    return netTypeFrom(adapters, readSystemFile(QStringLiteral("/proc/net/route")));
}

// Prefers the first IPv4 address of the interface that carries the default route, as that is where
// outgoing traffic leaves. An empty result means that neither this nor the host name gave an IPv4
// address.
QString KWOMachineInfo::clientIpText()
{
    const QString routeIface = defaultRouteInterfaceFrom(readSystemFile(QStringLiteral("/proc/net/route")));
    if (!routeIface.isEmpty()) {
        const QNetworkInterface iface = QNetworkInterface::interfaceFromName(routeIface);
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    // This lookup blocks the calling thread until the name is resolved or fails.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QString();
}

QString KWOMachineInfo::processorIdFrom(quint32 edx, quint32 eax)
{
    // EDX comes first, each half padded to eight digits: edx 0xbfebfbff and eax 0x906ea give
    // "BFEBFBFF000906EA".
    return QStringLiteral("%1%2").arg(edx, 8, 16, QLatin1Char('0')).arg(eax, 8, 16, QLatin1Char('0')).toUpper();
}

QString KWOMachineInfo::processorIdText()
{
#if defined(__i386__) || defined(__x86_64__)
    // CPUID leaf 1 holds the processor signature in EAX and feature flags in EDX, so machines with
    // the same processor model can share this value. The call returns 0 if the leaf is not
    // supported, and the machine id below is used then.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx))
        return processorIdFrom(edx, eax);
#endif
    const QString machineId = readSystemFile(QStringLiteral("/etc/machine-id")).trimmed();
    // Keeps the same length of 16 characters as the CPUID form. A shorter id is filled up with
    // zeros on the right, and a missing file gives sixteen zeros.
    return machineId.left(16).toUpper().leftJustified(16, QLatin1Char('0'));
}
