#include "qcefview/CefContext.h"

#include "qcefview/CefLocalSchemeHandler.h"
#include "qcefview/QCefSetting.h"
#include "qcefview/QCefViewPrivate.h"

#include "common/LogMask.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace qcefview {

namespace {

// Custom schemes must be known to the engine before it starts, and the
// engine's widgets need OpenGL contexts shared before the application
// object exists; both are done when the library is loaded. A program that
// opens the library after making its application object has to share the
// contexts itself beforehand (setting it then only earns a warning).
void prepareEngine()
{
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QWebEngineUrlScheme scheme(CefContext::kLocalScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);

    // Known to the engine so that navigations to it reach the view, which
    // hands them to onQCefUrlRequest instead of loading them.
    QWebEngineUrlScheme request(CefContext::kRequestScheme);
    request.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(request);
}
Q_CONSTRUCTOR_FUNCTION(prepareEngine)

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

CefContext &CefContext::instance()
{
    static CefContext *context = new CefContext;
    return *context;
}

QWebEngineProfile *CefContext::profile()
{
    if (m_profile)
        return m_profile;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;

    const QString storage = !QCefSetting::userDataPath().isEmpty() ? QCefSetting::userDataPath()
                                                                   : QCefSetting::cachePath();
    if (storage.isEmpty()) {
        // Nothing on disk: cookies and cache live as long as the process.
        m_profile = new QWebEngineProfile(app);
    } else {
        m_profile = new QWebEngineProfile(QStringLiteral("kwoCef"), app);
        QDir().mkpath(storage);
        m_profile->setPersistentStoragePath(storage);
    }
    applyCachePath();
    applyUserAgent();
    m_profile->installUrlSchemeHandler(kLocalScheme, new CefLocalSchemeHandler(m_profile));
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &CefContext::onDownloadRequested);
    connect(m_profile, &QObject::destroyed, this, [this] { m_profile = nullptr; });
    qAddPostRoutine(&CefContext::releaseProfile);
    return m_profile;
}

void CefContext::releaseProfile()
{
    // A profile must outlive its pages; views still open when the
    // application object goes lose their page first.
    CefContext &context = instance();
    const auto views = context.m_views;
    for (QCefViewPrivate *view : views)
        view->releasePage();
    delete context.m_profile;
    context.m_profile = nullptr;
}

void CefContext::addView(QCefViewPrivate *view)
{
    m_views.insert(view);
}

void CefContext::removeView(QCefViewPrivate *view)
{
    m_views.remove(view);
}

void CefContext::applyUserAgent()
{
    if (m_profile && !QCefSetting::userAgent().isEmpty())
        m_profile->setHttpUserAgent(QCefSetting::userAgent());
}

void CefContext::applyCachePath()
{
    if (m_profile && !QCefSetting::cachePath().isEmpty()) {
        QDir().mkpath(QCefSetting::cachePath());
        m_profile->setCachePath(QCefSetting::cachePath());
    }
}

void CefContext::log(const QString &line)
{
    const QString text = kwo::LogMask::maskText(line);
    qDebug().noquote() << "[QCefView]" << text;
    const QString path = QCefSetting::logPath();
    if (path.isEmpty())
        return;
    QMutexLocker lock(&logMutex());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8());
        file.write(" ");
        file.write(text.toUtf8());
        file.write("\n");
    }
}

QString CefContext::addFolder(const QString &canonicalFolder, QCefViewPrivate *owner)
{
    QMutexLocker lock(&m_foldersMutex);
    const QString host = QStringLiteral("p%1").arg(m_nextFolder++);
    m_folders.insert(host, Folder{canonicalFolder, owner});
    return host;
}

void CefContext::removeFolder(const QString &host)
{
    QMutexLocker lock(&m_foldersMutex);
    m_folders.remove(host);
}

QString CefContext::folderOf(const QString &host, QPointer<QCefViewPrivate> *owner) const
{
    QMutexLocker lock(&m_foldersMutex);
    const auto it = m_folders.constFind(host);
    if (it == m_folders.constEnd())
        return {};
    if (owner)
        *owner = it->owner;
    return it->path;
}

void CefContext::onDownloadRequested(QWebEngineDownloadItem *item)
{
    auto *page = item->page();
    QCefViewPrivate *view = page ? QCefViewPrivate::fromPage(page) : nullptr;
    if (!view) {
        item->cancel();
        return;
    }
    QPointer<QCefViewPrivate> owner(view);
    connect(item, &QWebEngineDownloadItem::downloadProgress, view, [owner](qint64 received, qint64 total) {
        if (owner && total > 0)
            owner->downloadUpdate(int(received * 100 / total));
    });
    connect(item, &QWebEngineDownloadItem::finished, view, [owner, item] {
        if (!owner)
            return;
        if (item->state() == QWebEngineDownloadItem::DownloadCompleted)
            owner->downloadFinish(QDir(item->downloadDirectory()).filePath(item->downloadFileName()));
        else
            log(QStringLiteral("download failed: %1").arg(item->interruptReasonString()));
    });
    item->accept();
}

} // namespace qcefview
