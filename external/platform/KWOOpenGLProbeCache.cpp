/*
 * Wraps KWOOpenGLProbe::run with an INI file keyed by a text that describes the present OpenGL
 * set-up. The helpers each turn one side of that set-up into text, and identity() joins them in a
 * fixed order. run() builds this text first, compares it as a whole with the stored one, and
 * starts the probe only on a mismatch. A new answer is then written beside the very text computed
 * before the probe. An empty identity means that no X display could be opened, and then neither
 * the file nor the probe is touched.
 */
#include "platform/KWOOpenGLProbeCache.h"

#include <QDir>
#include <QFileInfo>
#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {
const QString kGroup = QStringLiteral("OpenGLProbe");

// The X server's part: who made it, its release and whether it offers GLX.
QString serverIdentity()
{
    // A null name makes Xlib use $DISPLAY. The empty text returned on failure is what identity()
    // takes as "no display".
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return QString();
    int opcode = 0;
    int event = 0;
    int error = 0;
    const bool glx = XQueryExtension(display, "GLX", &opcode, &event, &error);
    const QString text = QStringLiteral("server=%1/%2/glx=%3")
                             .arg(QString::fromLocal8Bit(ServerVendor(display)))
                             .arg(VendorRelease(display))
                             .arg(glx ? 1 : 0);
    XCloseDisplay(display);
    return text;
}

// Gives name:size:seconds for each match, for example "libGLX_a.so.0:5000:1700000000". Sorting by
// name keeps the text the same while the files are unchanged; a missing folder gives an empty
// text.
QString filesIdentity(const QString &folder, const QStringList &patterns)
{
    QStringList parts;
    const QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        parts << QStringLiteral("%1:%2:%3")
                     .arg(file.fileName())
                     .arg(file.size())
                     .arg(file.lastModified().toSecsSinceEpoch());
    }
    return parts.join(QLatin1Char(','));
}

// The OpenGL client side: the vendor libraries beside the GLX library this
// program loads, and the DRI drivers beneath them.
QString librariesIdentity()
{
    // Asks the dynamic loader which loaded file holds this GLX function, so the path is that of
    // the library in use rather than a guessed one.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&glXGetProcAddressARB), &info) || !info.dli_fname)
        return QStringLiteral("glx=?");
    // Links are resolved first, so the folder searched is the one where the real file lies.
    const QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
    return QStringLiteral("glx=%1;vendors=%2;dri=%3")
        .arg(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath(),
             filesIdentity(folder, {QStringLiteral("libGLX_*.so*")}),
             filesIdentity(folder + QStringLiteral("/dri"), {QStringLiteral("*.so")}));
}

// The graphics devices (PCI vendor and device of each card).
QString devicesIdentity()
{
    QStringList parts;
    const QDir drm(QStringLiteral("/sys/class/drm"));
    // The single "?" takes card0 but not longer names such as card0-DP-1, which are connectors of
    // a card.
    for (const QString &card : drm.entryList({QStringLiteral("card?")}, QDir::Dirs | QDir::System, QDir::Name)) {
        // Both ids follow each other without a separator: "0x1111" and "0x2222" give
        // "card0=0x11110x2222". A file that cannot be opened adds nothing.
        QString ids;
        for (const char *name : {"vendor", "device"}) {
            QFile file(drm.filePath(card + QStringLiteral("/device/") + QLatin1String(name)));
            if (file.open(QIODevice::ReadOnly))
                ids += QString::fromLatin1(file.read(32)).trimmed();
        }
        parts << card + QLatin1Char('=') + ids;
    }
    return parts.join(QLatin1Char(','));
}

QString environmentIdentity()
{
    QStringList parts;
    for (const char *name : {"LIBGL_ALWAYS_SOFTWARE", "LIBGL_ALWAYS_INDIRECT", "GALLIUM_DRIVER",
                             "MESA_LOADER_DRIVER_OVERRIDE", "MESA_GL_VERSION_OVERRIDE", "LIBGL_DRIVERS_PATH",
                             "__GLX_VENDOR_LIBRARY_NAME", "__GLX_FORCE_VENDOR_LIBRARY_0"}) {
        // A variable set to an empty value is still listed as "NAME=", so it differs from one that
        // is unset.
        if (qEnvironmentVariableIsSet(name))
            parts << QLatin1String(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    }
    return parts.join(QLatin1Char(','));
}
} // namespace

KWOOpenGLProbeCache::KWOOpenGLProbeCache(const QString &filePath)
    : m_filePath(filePath)
{
}

QString KWOOpenGLProbeCache::identity()
{
    const QString server = serverIdentity();
    if (server.isEmpty())
        return QString();
    return QStringList{QStringLiteral("qt=") + QLatin1String(qVersion()), server, librariesIdentity(),
                       QStringLiteral("devices=") + devicesIdentity(), QStringLiteral("env=") + environmentIdentity()}
        .join(QLatin1Char(';'));
}

KWOOpenGLProbe::Result KWOOpenGLProbeCache::run(int &argc, char **argv, int timeoutMs)
{
    m_fromFile = false;
    const QString current = identity();
    if (current.isEmpty())
        return KWOOpenGLProbe::Result();
    {
        // A missing file reads as an empty identity, which cannot equal current, as that is not
        // empty here. The block closes this reader before the probe forks.
        QSettings kept(m_filePath, QSettings::IniFormat);
        kept.beginGroup(kGroup);
        if (kept.status() == QSettings::NoError && kept.value(QStringLiteral("identity")).toString() == current) {
            KWOOpenGLProbe::Result result;
            result.ran = true;
            result.renderer = kept.value(QStringLiteral("renderer")).toString();
            result.version = kept.value(QStringLiteral("version")).toString();
            m_fromFile = true;
            return result;
        }
    }
    const KWOOpenGLProbe::Result result = KWOOpenGLProbe::run(argc, argv, timeoutMs);
    // A probe that failed is not stored, so the next start tries again.
    if (result.ran) {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        QSettings kept(m_filePath, QSettings::IniFormat);
        kept.beginGroup(kGroup);
        kept.setValue(QStringLiteral("identity"), current);
        kept.setValue(QStringLiteral("renderer"), result.renderer);
        kept.setValue(QStringLiteral("version"), result.version);
        kept.endGroup();
        kept.sync();
    }
    return result;
}
