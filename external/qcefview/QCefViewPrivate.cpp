/*
 * Builds and runs the browser part of one view: web widget, page, request interceptor, web channel
 * and injected bridge script. Page signals, bridge signals and calls from CefPage or the scheme
 * handler end in callbacks of q. Two pieces of state link these paths: m_openQueries decides which
 * answers are still accepted, and m_refusalReported stops a refused navigation from being reported
 * again when its load ends. The page uses m_providers through the interceptor and the navigation
 * check, so it is released before the members are destroyed.
 */
#include "qcefview/QCefViewPrivate.h"

#include "qcefview/CefBridge.h"
#include "qcefview/CefContext.h"
#include "qcefview/CefPage.h"
#include "qcefview/CefPopupCatcher.h"
#include "qcefview/CefRequestInterceptor.h"
#include "qcefview/QCefQuery.h"
#include "qcefview/QCefView.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qcefview {

namespace {

// Error numbers of the load-error callback, as the browser engine counts them.
constexpr int kErrorFailed = -2;
constexpr int kErrorBlocked = -20;
constexpr int kStatusServedLocally = 200;

// fetchAndAdd returns the old value, so the first view gets 1 and the next one 2.
QAtomicInt nextBrowserId(1);

QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QCefViewPrivate::QCefViewPrivate(QCefView *view)
    : QObject(view)
    , q(view)
    , m_browserId(nextBrowserId.fetchAndAddRelaxed(1))
    , m_providers(this)
{
    m_webView = new QWebEngineView(view);
    auto *layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_webView);

    m_page = new CefPage(CefContext::instance().profile(), this);
    // Pages may not hand addresses to other programs of the desktop.
    m_page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    m_interceptor = new CefRequestInterceptor(m_providers, this);
    m_page->setUrlRequestInterceptor(m_interceptor);
    m_bridge = new CefBridge(this);
    m_channel = new QWebChannel(this);
    // Scripts in the page find the bridge under this name, so it has to match the one used in
    // bridge.js.
    m_channel->registerObject(QStringLiteral("QCefBridge"), m_bridge);
    m_page->setWebChannel(m_channel);
    // The script takes effect for documents created after it is inserted, so it has to be in place
    // before the first load.
    installBridgeScript();
    m_webView->setPage(m_page);
    connectPage();
    CefContext::instance().addView(this);
}

QCefViewPrivate::~QCefViewPrivate()
{
    // Leaves the context's table first, so that the context holds no pointer to a view that is
    // being taken apart.
    CefContext::instance().removeView(this);
    releasePage();
}

// The pointers are cleared, so a second call, such as the destructor's, finds nothing left to
// delete.
void QCefViewPrivate::releasePage()
{
    // The widget goes before its page, the pages before the profile.
    qDeleteAll(findChildren<CefPopupCatcher *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_webView;
    m_webView = nullptr;
    delete m_page;
    m_page = nullptr;
}

// Null for pages of another class, such as a CefPopupCatcher.
QCefViewPrivate *QCefViewPrivate::fromPage(QWebEnginePage *page)
{
    auto *cefPage = qobject_cast<CefPage *>(page);
    return cefPage ? cefPage->view() : nullptr;
}

QUrl QCefViewPrivate::toUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (QDir::isAbsolutePath(trimmed) && !trimmed.contains(QLatin1String("://")))
        return QUrl::fromLocalFile(QDir::cleanPath(trimmed));
    return QUrl(trimmed);
}

QWebEnginePage *QCefViewPrivate::page() const
{
    return m_page;
}

void QCefViewPrivate::installBridgeScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("qcefview-bridge"));
    // Runs ahead of the page's own scripts, and in their world, so they can use the bridge from
    // the start.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // The channel library comes first because bridge.js builds on it. The line break keeps the end
    // of one text from running into the start of the next.
    script.setSourceCode(readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n')
                         + readResource(QStringLiteral(":/qcefview/bridge.js")));
    m_page->scripts().insert(script);
}

void QCefViewPrivate::connectPage()
{
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        // Open queries belong to the page being left. Once their ids are dropped, answerQuery
        // refuses late answers to them.
        m_openQueries.clear();
        m_loading = true;
        q->onLoadingStateChanged(true, q->browserCanGoBack(), q->browserCanGoForward());
        q->onLoadStart();
    });
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int percent) { q->onLoadingProgressChange(percent / 100.0); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loading = false;
        q->onLoadingStateChanged(false, q->browserCanGoBack(), q->browserCanGoForward());
        // allowNavigation has already told the view about this address. The flag is cleared here
        // so that the next load reports its end normally.
        if (m_refusalReported) {
            m_refusalReported = false;
        } else if (ok && m_page->url().toString().startsWith(QLatin1String("about:blank#blocked"))) {
            // The engine blocked the address and shows an empty page instead.
            const QString failed = m_page->requestedUrl().toString();
            CefContext::log(QStringLiteral("navigation blocked: %1").arg(failed));
            q->onLoadError(kErrorBlocked, QStringLiteral("the address may not be loaded"), failed);
        } else if (ok) {
            // loadFinished carries no HTTP status, so web pages end with 0 and pages from a mapped
            // folder with 200.
            const bool local = m_page->url().scheme() == QLatin1String(CefContext::kLocalScheme);
            q->onLoadEnd(local ? kStatusServedLocally : 0);
        } else {
            const QString failed = m_page->requestedUrl().toString();
            CefContext::log(QStringLiteral("load failed: %1").arg(failed));
            q->onLoadError(kErrorFailed, QStringLiteral("the page could not be loaded"), failed);
        }
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) { q->onUrlChanged(url.toString()); });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) { q->onTitleChange(title); });
    // A page process can end long after loading, so this is reported as a load error without
    // waiting for loadFinished.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int exitCode) {
                const QString url = m_page->url().toString();
                CefContext::log(QStringLiteral("page process ended with %1: %2").arg(exitCode).arg(url));
                q->onLoadError(kErrorFailed, QStringLiteral("the page process ended"), url);
            });

    connect(m_bridge, &CefBridge::invokeMethodRequested, this,
            [this](const QString &method, const QVariantList &arguments) {
                q->onInvokeMethodNotify(m_browserId, 0, method, arguments);
            });
    connect(m_bridge, &CefBridge::queryRequested, this, [this](const QString &request, qint64 id) {
        // The id is entered before the callback, so an answer given inside the callback is
        // accepted.
        m_openQueries.insert(id);
        q->onQCefQueryRequest(QCefQuery(request, id));
    });
}

void QCefViewPrivate::load(const QUrl &url)
{
    m_page->load(url);
}

// Web addresses, "about:blank" and files of this view's folders may load; other schemes, such as
// "data", are refused.
bool QCefViewPrivate::allowNavigation(const QUrl &url, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    // Of the local addresses only this view's own folders: another view's
    // are not for its pages.
    if (scheme == QLatin1String(CefContext::kLocalScheme) && m_providers.ownsLocalAddress(url))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || url.toString() == QLatin1String("about:blank"))
        return true;
    // The interceptor then redirects such a file to its "kwo-local" address through map.
    if (scheme == QLatin1String("file") && m_providers.coversLocalFile(url.toLocalFile()))
        return true;
    // The main frame's load ends as failed after a refusal; that end is
    // not reported a second time.
    m_refusalReported = isMainFrame;
    // An address of this scheme is a message to the application: it is delivered through the
    // callback, loads nothing and counts as no error.
    if (scheme == QLatin1String(CefContext::kRequestScheme)) {
        q->onQCefUrlRequest(url.toString());
        return false;
    }
    CefContext::log(QStringLiteral("navigation refused: %1").arg(url.toString()));
    q->onLoadError(kErrorBlocked, QStringLiteral("the address may not be loaded"), url.toString());
    return false;
}

bool QCefViewPrivate::answerQuery(qint64 id, bool success, const QString &response, int error)
{
    // remove tests and closes the query in one step, so an id is answered at most once.
    if (!m_openQueries.remove(id))
        return false;
    // Script numbers are doubles, which hold whole numbers exactly up to 2^53, so ids below that
    // come back unchanged.
    emit m_bridge->queryResponse(double(id), success, response, error);
    return true;
}

void QCefViewPrivate::consoleMessage(int level, const QString &message, const QString &source, int line)
{
    CefContext::log(QStringLiteral("console %1 %2:%3 %4").arg(level).arg(source).arg(line).arg(message));
    q->onConsoleMessage(level, message, source, line);
}

void QCefViewPrivate::beforePopup(const QString &url)
{
    q->onBeforePopup(url);
}

// Called by CefLocalSchemeHandler for files of mapped folders; length is 0 when the file was not
// served.
void QCefViewPrivate::resourceLoadComplete(int status, const QString &url, qint64 length)
{
    q->onResourceLoadComplete(status, url, length);
}

void QCefViewPrivate::downloadUpdate(int progress)
{
    q->onDownloadUpdate(progress);
}

void QCefViewPrivate::downloadFinish(const QString &path)
{
    q->onDownloadFinish(path);
}

} // namespace qcefview
