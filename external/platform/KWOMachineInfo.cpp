#include "KWOMachineInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

#include <X11/Xlib.h>
#include <sys/utsname.h>

namespace {
constexpr int kHighResolutionWidth = 2868;

// Value of "key: value" lines (/proc/cpuinfo, /proc/meminfo).
QString fieldValue(const QString &text, const QString &key)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

// Value of KEY=value or KEY="value" lines (/etc/os-release).
QString shellValue(const QString &text, const QString &key)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = line.mid(key.size() + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

double kibToGib(const QString &value)
{
    // "/proc/meminfo" values read "16303712 kB".
    const QString number = value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return number.toDouble() / (1024.0 * 1024.0);
}

// Rows of /proc/net/route after the header: interface, destination, gateway.
struct RouteRow
{
    QString iface;
    quint32 destination = 0;
    quint32 gateway = 0;
};

QList<RouteRow> routeRows(const QString &procNetRoute)
{
    QList<RouteRow> rows;
    const QStringList lines = procNetRoute.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cols = lines.at(i).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (cols.size() < 3)
            continue;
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

double KWOMachineInfo::uiScaleFactor()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 1.0;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1.0;
    const int width = DisplayWidth(display, DefaultScreen(display));
    XCloseDisplay(display);
    return scaleFactorForWidth(width);
}

QString KWOMachineInfo::cpuInfoFrom(const QString &cpuinfo)
{
    return fieldValue(cpuinfo, QStringLiteral("model name"));
}

QString KWOMachineInfo::cpuInfoText()
{
    return cpuInfoFrom(readSystemFile(QStringLiteral("/proc/cpuinfo")));
}

QString KWOMachineInfo::osInfoFrom(const QString &osRelease, const QString &kernelName,
                                   const QString &kernelRelease, const QString &machine)
{
    QString pretty = shellValue(osRelease, QStringLiteral("PRETTY_NAME"));
    QString kernel = (kernelName + QLatin1Char(' ') + kernelRelease).trimmed();
    QString text = pretty.isEmpty() ? kernel : pretty + QLatin1Char(' ') + kernel;
    const bool is64 = machine.contains(QLatin1String("64"));
    return text.trimmed() + (is64 ? QStringLiteral(" 64bit") : QStringLiteral(" 32bit"));
}

QString KWOMachineInfo::osInfoText()
{
    struct utsname names {};
    QString sysname = QStringLiteral("Linux");
    QString release;
    QString machine;
    if (uname(&names) == 0) {
        sysname = QString::fromLocal8Bit(names.sysname);
        release = QString::fromLocal8Bit(names.release);
        machine = QString::fromLocal8Bit(names.machine);
    }
    return osInfoFrom(readSystemFile(QStringLiteral("/etc/os-release")), sysname, release, machine);
}

QString KWOMachineInfo::memoryInfoFrom(const QString &meminfo)
{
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
    QString text;
    for (int i = 0; i < distinct.size(); ++i)
        text += QStringLiteral("(%1像素 x %2像素) x %3个")
                    .arg(distinct.at(i).width())
                    .arg(distinct.at(i).height())
                    .arg(counts.at(i));
    return text;
}

QString KWOMachineInfo::screenInfoText()
{
    QList<QSize> sizes;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens) {
            // Device pixels, as the display reports them.
            const QSize logical = screen->geometry().size();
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
        if (row.gateway != 0 && !names.contains(row.iface))
            names.append(row.iface);
    }
    return names;
}

QString KWOMachineInfo::defaultRouteInterfaceFrom(const QString &procNetRoute)
{
    const QList<RouteRow> rows = routeRows(procNetRoute);
    for (const RouteRow &row : rows) {
        if (row.destination == 0 && row.gateway != 0)
            return row.iface;
    }
    return QString();
}

QString KWOMachineInfo::netTypeFrom(const QList<Adapter> &adapters, const QString &procNetRoute)
{
    const QStringList withGateway = gatewayInterfacesFrom(procNetRoute);
    for (const Adapter &adapter : adapters) {
        if (!adapter.hasAddressAndMask || adapter.name.contains(QLatin1String("VMware")))
            continue;
        if (!withGateway.contains(adapter.name))
            continue;
        return adapter.wireless ? QStringLiteral("Wireless") : QStringLiteral("Wired");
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
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.netmask().isNull())
                adapter.hasAddressAndMask = true;
        }
        adapter.wireless = iface.type() == QNetworkInterface::Wifi
            || QFile::exists(QStringLiteral("/sys/class/net/%1/wireless").arg(iface.name()))
            || QFile::exists(QStringLiteral("/sys/class/net/%1/phy80211").arg(iface.name()));
        adapters.append(adapter);
    }
    return netTypeFrom(adapters, readSystemFile(QStringLiteral("/proc/net/route")));
}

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
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QString();
}
