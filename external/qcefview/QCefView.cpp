/*
 * Forms the widget that an application uses and hands the work to QCefViewPrivate, which owns the
 * page, the bridge and the mapped folders. Calls go down through d to the page or bridge; events
 * come back as calls of the on... methods at the end. Navigation and scripts run asynchronously,
 * so a return from these methods does not mean that the page has finished.
 */
#include "qcefview/QCefView.h"

#include "qcefview/CefBridge.h"
#include "qcefview/CefContext.h"
#include "qcefview/QCefEvent.h"
#include "qcefview/QCefQuery.h"
#include "qcefview/QCefViewPrivate.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>

using qcefview::QCefViewPrivate;

QCefView::QCefView(const QString &url, QWidget *parent)
    : QWidget(parent)
    , d(new QCefViewPrivate(this))
{
    d->load(QCefViewPrivate::toUrl(url));
}

QCefView::~QCefView()
{
    // d is also a child object of this widget. Deleting it here ends the page while the QCefView
    // part still exists, instead of later in the QWidget destructor.
    delete d;
    d = nullptr;
}

int QCefView::browserId() const
{
    return d->browserId();
}

void QCefView::navigateToUrl(const QString &url)
{
    d->load(QCefViewPrivate::toUrl(url));
}

bool QCefView::browserCanGoBack() const
{
    return d->page()->history()->canGoBack();
}

bool QCefView::browserCanGoForward() const
{
    return d->page()->history()->canGoForward();
}

void QCefView::browserGoBack()
{
    d->page()->triggerAction(QWebEnginePage::Back);
}

void QCefView::browserGoForward()
{
    d->page()->triggerAction(QWebEnginePage::Forward);
}

void QCefView::browserReload()
{
    d->page()->triggerAction(QWebEnginePage::Reload);
}

bool QCefView::browserIsLoading() const
{
    return d->isLoading();
}

void QCefView::browserStopLoad()
{
    d->page()->triggerAction(QWebEnginePage::Stop);
}

// True means that the code was handed to the page; its result and its script errors are not
// returned.
bool QCefView::executeJavaScript_KWO(const QString &code)
{
    if (code.isEmpty())
        return false;
    d->page()->runJavaScript(code);
    return true;
}

// Reaches the page of this view alone, since each view has its own bridge. An event without a name
// is not sent.
bool QCefView::broadcastEvent(const QString &name, const QCefEvent &event)
{
    if (name.isEmpty())
        return false;
    emit d->bridge()->eventBroadcast(name, event.properties());
    return true;
}

// False when the query is no longer open: it was answered before, or a new load has started since.
bool QCefView::responseQCefQuery(const QCefQuery &query)
{
    return d->answerQuery(query.id(), query.result(), query.response(), query.error());
}

bool QCefView::addFolderResourceProvider(const QString &urlFilter, const QString &localPath, const QString &identifier)
{
    // add gives no reason for a false result: the filter or identifier is empty, or the path is no
    // existing folder.
    const bool added = d->providers().add(urlFilter, localPath, identifier);
    if (!added)
        qcefview::CefContext::log(QStringLiteral("folder not mapped: \"%1\" -> \"%2\"").arg(urlFilter, localPath));
    return added;
}

bool QCefView::removeResourceProvider(const QString &identifier)
{
    return d->providers().remove(identifier);
}

// Default callbacks: QCefViewPrivate calls them and they do nothing here.
void QCefView::onLoadingStateChanged(bool, bool, bool) {}
void QCefView::onLoadStart() {}
void QCefView::onLoadEnd(int) {}
void QCefView::onLoadError(int, const QString &, const QString &) {}
void QCefView::onQCefUrlRequest(const QString &) {}
void QCefView::onQCefQueryRequest(const QCefQuery &) {}
void QCefView::onInvokeMethodNotify(int, int, const QString &, const QVariantList &) {}
void QCefView::onDownloadFinish(QString) {}
void QCefView::onDownloadUpdate(int) {}
void QCefView::onUrlChanged(QString) {}
void QCefView::onBeforePopup(const QString &) {}
void QCefView::onTitleChange(const QString &) {}
void QCefView::onResourceLoadComplete(int, QString, qint64) {}
void QCefView::onConsoleMessage(int, const QString &, const QString &, int) {}
void QCefView::onLoadingProgressChange(double) {}
