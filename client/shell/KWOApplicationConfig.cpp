/*
 * Sets up the process in two phases that share state through members. The first runs before the
 * application object exists: it probes OpenGL, settles the rendering mode and exports the UI
 * scale. The second needs the application object: it prepares folders and search prefixes,
 * publishes machine and version.ini values as application properties, registers the classroom
 * codes and applies font and styles. The second phase publishes what the first one stored, so the
 * order of the two calls matters.
 */
#include "shell/KWOApplicationConfig.h"

#include "common/AppPropertyKeys.h"
#include "common/AudioOutputChoice.h"
#include "common/ClassroomCodeTable.h"
#include "shell/KWORenderChoice.h"

#include <trellis/AUIHelper.h>
#include <calyx/CSDKManager.h>
#include <platform/KWOMachineInfo.h>
#include <platform/KWOOpenGLProbe.h>
#include <platform/KWOOpenGLProbeCache.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QStandardPaths>
#include <QSurfaceFormat>

namespace {
// Removes what path names: a folder with everything below it, anything
// else (a file, a symbolic link, a link that leads nowhere) on its own. A
// link is never followed: what it points to stays as it is. (Below the
// folder, QDir::removeRecursively removes links without following them.)
void removeEntry(const QString &path)
{
    // isDir and exists look through a link to its target: a link to a folder counts as a folder,
    // and a link that leads nowhere as not existing. The isSymLink tests correct both cases.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace

KWOApplicationConfig::KWOApplicationConfig(QObject *parent)
    : QObject(parent)
{
}

void KWOApplicationConfig::setProgramDir(const QString &dir)
{
    m_programDir = dir;
}

QString KWOApplicationConfig::programDir() const
{
    // applicationDirPath needs the application object, so without a folder set beforehand this is
    // usable only from init on.
    return m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
}

void KWOApplicationConfig::setRenderConfigDir(const QString &dir)
{
    m_renderConfigDir = dir;
}

void KWOApplicationConfig::setUserConfigDir(const QString &dir)
{
    m_userConfigDir = dir;
}

QString KWOApplicationConfig::userConfigDir() const
{
    if (!m_userConfigDir.isEmpty())
        return m_userConfigDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString KWOApplicationConfig::loginImageName() const
{
    return m_loginImageName;
}

QList<int> KWOApplicationConfig::signalTypes()
{
    return ClassroomCodeTable::codes();
}

QString KWOApplicationConfig::scaleFactorText(double scale)
{
    // Six significant digits without trailing zeros: 1.0 gives "1", 1.25 gives "1.25" and
    // 1.3333333 gives "1.33333". QString::number ignores the locale, so the decimal separator is a
    // point, as Qt expects in the variable.
    return QString::number(scale, 'g', 6);
}

QString KWOApplicationConfig::environmentDir(const QString &programDir)
{
    // Both results end in a slash, because callers append names directly.
    const QString near = programDir + QStringLiteral("/Environment/");
    if (QFileInfo(near).isDir())
        return near;
    // For "/a/b/c" this gives "/a/Environment/". cleanPath drops a trailing slash, so it is added
    // afterwards. The fallback is returned without a check that it exists.
    return QDir::cleanPath(programDir + QStringLiteral("/../../Environment")) + QLatin1Char('/');
}

void KWOApplicationConfig::initBeforeApplication(int &argc, char **argv)
{
    checkOpenGL(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The browser engine is opened only with the first web page, long after
    // the application object exists; its pages share OpenGL contexts with
    // the windows only when this is set before.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    kwo::AudioOutputChoice::keepJackOut();
    m_dScal = KWOMachineInfo::uiScaleFactor();
    // Qt reads this variable while the application object is being built; set later, it would have
    // no effect. The same factor stays in m_dScal for initDeviceInfo to publish.
    qputenv("QT_SCALE_FACTOR", scaleFactorText(m_dScal).toLatin1());
}

void KWOApplicationConfig::checkOpenGL(int &argc, char **argv)
{
    // The probe's answer is kept for the machine: while the OpenGL set-up
    // stays the same, a start opens no probe window.
    const KWOOpenGLProbe::Result probe = KWOOpenGLProbeCache(probeFile()).run(argc, argv);
    m_gpuInfo = probe.renderer;

    // Weighs the stored choice against the probed version. The decision says separately whether an
    // attribute is to be set and whether the choice is to be written back, so a start may do
    // either, both or neither.
    const KWORenderChoice::Decision decision = KWORenderChoice::decide(readOpenglRender(), probe.version);
    if (decision.versionTooLow)
        qDebug() << "opengl 版本太低采用软件渲染方式";
    if (decision.setsAttribute)
        QCoreApplication::setAttribute(decision.attribute);
    m_isSoftWareOpengl = decision.softwareOpenGL;
    m_isOpenglES = decision.openGLES;
    if (decision.store) {
        // Must be the same folder that readOpenglRender uses, or the next start would not find the
        // choice written here.
        const QString folder = m_renderConfigDir.isEmpty() ? KWORenderChoice::defaultFolder() : m_renderConfigDir;
        KWORenderChoice(folder).write(decision.choice);
    }
    m_openglRender = decision.choice;
    m_openglVersion = probe.version;

    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // The default format has to be in place before the application object, since the shared global
    // context is created along with it.
    QSurfaceFormat::setDefaultFormat(format);
}

QString KWOApplicationConfig::probeFile() const
{
    QString folder = m_renderConfigDir;
    // Without a folder set by the caller, the answer goes into the generic data location, and into
    // the render choice folder only when the system names no such location.
    if (folder.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        folder = data.isEmpty() ? KWORenderChoice::defaultFolder() : data + QStringLiteral("/kwoStudentConfig");
    }
    return folder + QStringLiteral("/openglProbe.ini");
}

int KWOApplicationConfig::readOpenglRender()
{
    const QString folder = m_renderConfigDir.isEmpty() ? KWORenderChoice::defaultFolder() : m_renderConfigDir;
    return KWORenderChoice(folder).read();
}

void KWOApplicationConfig::init()
{
    // initDirs comes first because the style sheets applied at the end are found through its
    // "qssDir" prefix. readVersionConfig has to precede the two log lines, which print properties
    // it sets.
    initDirs();
    initDeviceInfo();
    readVersionConfig();
    qDebug() << "cloudHost:" << qApp->property(kwo::appkey::CloudHost).toString();
    qDebug() << "exerciseHost:" << qApp->property(kwo::appkey::ExerciseHost).toString();
    registerSignalTypes();
    applyFontAndStyle();
}

void KWOApplicationConfig::removeStalePreloads(const QString &preloadDir, const QDateTime &now)
{
    // Formatting the date alone and parsing it back drops the time of day, which leaves the
    // midnight that began the day.
    const QString dayText = now.toString(QStringLiteral("yyyy-MM-dd"));
    const QDateTime dayStart = QDateTime::fromString(dayText, QStringLiteral("yyyy-MM-dd"));
    const qint64 dayStartMs = dayStart.toMSecsSinceEpoch();

    // Only a folder of the client's own is cleaned: one that a link leads
    // to elsewhere may hold anything.
    if (QFileInfo(preloadDir).isSymLink()) {
        qWarning() << "preloadDir is a link, stale packages are not removed:" << preloadDir;
        return;
    }
    const QDir dir(preloadDir);
    // Plain files in the folder are not listed and therefore stay.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        bool ok = false;
        // A folder's name is taken as its creation time in milliseconds since the epoch. With a
        // day start of 1700006400000, the folder 1700006399999 is removed and 1700006400000 stays.
        // A name that is no number, or too large for 64 bits, counts as 0 and is removed as well.
        qint64 created = name.toLongLong(&ok, 10);
        if (!ok)
            created = 0;
        if (created < dayStartMs) {
            qDebug() << "remove stale preload" << name;
            removeEntry(dir.filePath(name));
        }
    }
}

void KWOApplicationConfig::initDirs()
{
    const QString program = programDir();
    QDir().mkpath(program + QStringLiteral("/log/appLog"));

    const QString environment = environmentDir(program);
    const QString imageDir = environment + QStringLiteral("images");
    QDir::setSearchPaths(QStringLiteral("imageDir"), {imageDir});
    QDir::setSearchPaths(QStringLiteral("qssDir"), {environment + QStringLiteral("qssfile")});

    const QString resDir = program + QStringLiteral("/resDir");
    // Unlike preloadDir, this folder is emptied at every start. If it is a link, the link is
    // replaced by a real folder.
    removeEntry(resDir);
    QDir().mkpath(resDir);
    QDir::setSearchPaths(QStringLiteral("resDir"), {resDir});

    const QString preloadDir = program + QStringLiteral("/preloadDir");
    // Cleaning comes before mkpath, which creates the folder if it is missing and leaves an
    // existing one as it is.
    if (QFileInfo(preloadDir).isDir())
        removeStalePreloads(preloadDir, QDateTime::currentDateTime());
    QDir().mkpath(preloadDir);
    QDir::setSearchPaths(QStringLiteral("preloadDir"), {preloadDir});

    const QString loginDir = imageDir + QStringLiteral("/login");
    if (QFileInfo(loginDir).isDir()) {
        // Sorted by name, so the same file is picked at every start as long as the folder is
        // unchanged. With no files, or a folder only just created, the image name stays empty.
        const QStringList files = QDir(loginDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        if (!files.isEmpty())
            m_loginImageName = files.first();
    } else {
        QDir().mkpath(loginDir);
    }
    QDir::setSearchPaths(QStringLiteral("loginDir"), {loginDir});

    const QString pictureDir = program + QStringLiteral("/pictureDir");
    QDir().mkpath(pictureDir);
    QDir::setSearchPaths(QStringLiteral("pictureDir"), {pictureDir});

    // This folder lies below the user's configuration folder, while the log, resource, preload and
    // picture folders lie below the program folder.
    const QString officialDir = userConfigDir() + QStringLiteral("/officialAccounts");
    QDir().mkpath(officialDir);
    QDir::setSearchPaths(QStringLiteral("officialAccountsDir"), {officialDir});
}

void KWOApplicationConfig::initDeviceInfo()
{
    qApp->setProperty(kwo::appkey::ScaleFactor, m_dScal);
    qDebug() << "dScal ===" << m_dScal;
    qApp->setProperty(kwo::appkey::OpenglRender, m_openglRender);
    qDebug() << "openglRender ===" << m_openglRender;
    qDebug() << "isSoftWareOpengl===" << m_isSoftWareOpengl;
    qDebug() << "isOpenglES ==" << m_isOpenglES;

    const QString cpu = KWOMachineInfo::cpuInfoText();
    qApp->setProperty(kwo::appkey::CpuInfo, cpu);
    qDebug() << cpu << "     cpu";

    // Extends the renderer text from checkOpenGL in place: "X" with version "4.6" becomes
    // "X;openglVersion:4.6". A second run would append the version again, so init is meant to run
    // once.
    m_gpuInfo += QStringLiteral(";openglVersion:") + m_openglVersion;
    qApp->setProperty(kwo::appkey::GpuInfo, m_gpuInfo);
    qDebug() << m_gpuInfo << "     gpu";

    const QString os = KWOMachineInfo::osInfoText();
    qApp->setProperty(kwo::appkey::OSInfo, os);
    qDebug() << os << "     os";

    const QString memory = KWOMachineInfo::memoryInfoText();
    qApp->setProperty(kwo::appkey::MemoryInfo, memory);
    qDebug() << memory << "     memory";

    const QString maxSize = KWOMachineInfo::screenInfoText();
    qApp->setProperty(kwo::appkey::MaxSizeInfo, maxSize);
    qDebug() << maxSize << "     maxSize";

    const QString netType = KWOMachineInfo::netTypeText();
    qApp->setProperty(kwo::appkey::NetType, netType);
    qDebug() << netType << "     sNetType";

    const QString clientIp = KWOMachineInfo::clientIpText();
    qApp->setProperty(kwo::appkey::ClientIp, clientIp);
    qDebug() << clientIp << "     sClientIp";
}

bool KWOApplicationConfig::readVersionConfig()
{
    QSettings ini(programDir() + QStringLiteral("/version.ini"), QSettings::IniFormat);
    // The codec must be set before the first value is read, or non-ASCII text would be decoded
    // wrongly.
    ini.setIniCodec("UTF-8");

    // A nonzero value turns the system proxy configuration off; a missing key reads as 0 and
    // leaves the setting alone. The result is also returned, though init does not use it.
    const bool proxyOff = ini.value(QStringLiteral("NetworkProxy/open"), 0).toInt() != 0;
    if (proxyOff)
        QNetworkProxyFactory::setUseSystemConfiguration(false);

    const struct
    {
        const char *key;
        const char *property;
    } texts[] = {
        {"Host/cloudHost", kwo::appkey::CloudHost},          {"Host/exerciseHost", kwo::appkey::ExerciseHost},
        {"Host/passportHost", kwo::appkey::PassportHost},    {"Version/appVersion", kwo::appkey::AppVersion},
        {"Version/businessName", kwo::appkey::BusinessName},
    };
    // A missing key still sets its property, to an empty string, so a reader cannot tell it from
    // an empty entry.
    for (const auto &entry : texts)
        qApp->setProperty(entry.property, ini.value(QLatin1String(entry.key), QString()).toString());

    const struct
    {
        const char *key;
        const char *property;
    } numbers[] = {
        {"VideoParams/width", kwo::appkey::VideoWidth},
        {"VideoParams/height", kwo::appkey::VideoHeight},
        {"VideoParams/bitrate", kwo::appkey::VideoBitrate},
        {"VideoParams/frameRate", kwo::appkey::VideoFrameRate},
    };
    // Missing and non-numeric entries both become 0, so a reader of these properties has to expect
    // 0.
    for (const auto &entry : numbers)
        qApp->setProperty(entry.property, ini.value(QLatin1String(entry.key), 0).toInt());
    return proxyOff;
}

void KWOApplicationConfig::registerSignalTypes()
{
    const QList<int> codes = signalTypes();
    qDebug() << "RegisterSignalType ===" << codes;
    CSDKManager::GetSDKManagerInst()->RegisterSignalType(codes);
}

void KWOApplicationConfig::applyFontAndStyle()
{
    // Relative to the program folder (the working folder of the client).
    const int fontId = QFontDatabase::addApplicationFont(programDir() + QStringLiteral("/kwostudentGlobalFont.TTF"));
    // addApplicationFont returns -1 when the file is missing or unreadable; the application then
    // keeps its current font.
    if (fontId >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
        if (!families.isEmpty())
            QGuiApplication::setFont(QFont(families.first()));
    }
    // The "qssDir:" prefix resolves to the qssfile folder below the environment folder, so
    // initDirs must have run by now.
    AUIHelper::setAppStyleSheet({QStringLiteral("qssDir:/chat/chat.qss"), QStringLiteral("qssDir:/common.qss")});
}
