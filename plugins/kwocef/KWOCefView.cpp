/*
 * Adapts the browser widget to the interface that the program uses. Commands pass down to
 * QCefView; its callbacks arrive in the on... methods, which pass them to the handler, to a
 * signal, or to the handler first and then the signal. Two cases differ: a page's query is
 * answered from the handler's return value and has no signal, and the page's drag call is used up
 * here to move the window. Downloads, address changes, finished resources and console messages are
 * reported by signal only.
 */
#include "kwocef/KWOCefView.h"

#include "kwocef/IKWOCefHandler.h"
#include "common/LogMask.h"

#include <qcefview/QCefEvent.h>
#include <qcefview/QCefQuery.h>

#include <QDebug>
#include <QWindow>

namespace {
const QString kDragMethod = QStringLiteral("onDragAreaMouseDown");
} // namespace

KWOCefView::KWOCefView(const QString &url, QWidget *parent)
    : QCefView(url, parent)
{
    qDebug() << "KWOCefView::KWOCefView";
}

KWOCefView::~KWOCefView() = default;

QObject *KWOCefView::getObject()
{
    return this;
}

// Null is allowed: each callback tests the handler before using it, and the signals are emitted
// either way. The view does not delete the handler.
void KWOCefView::setHandler(IKWOCefHandler *handler)
{
    m_handler = handler;
}

QWidget *KWOCefView::getWidget()
{
    return this;
}

bool KWOCefView::executeJavaScript(const QString &script)
{
    return executeJavaScript_KWO(script);
}

void KWOCefView::navigateToUrl(QString url)
{
    // The qualified name is needed: a plain navigateToUrl() would find this method again and
    // recurse without end.
    QCefView::navigateToUrl(url);
}

void KWOCefView::broadcastEvent(QString name, QString value)
{
    QCefEvent event(name);
    // The value travels as a property that bears the event's own name: for name "state" and value
    // "1", the event "state" has a property "state" holding "1".
    event.setStringProperty(name, value);
    QCefView::broadcastEvent(name, event);
}

bool KWOCefView::canGoBack()
{
    return browserCanGoBack();
}

void KWOCefView::goBack()
{
    browserGoBack();
}

bool KWOCefView::canGoForward()
{
    return browserCanGoForward();
}

void KWOCefView::goForward()
{
    browserGoForward();
}

void KWOCefView::reload()
{
    browserReload();
}

void KWOCefView::reservedA(qint32, qint32) {}

void KWOCefView::setReservedFlag(bool flag)
{
    m_reservedFlag = flag;
}

bool KWOCefView::isProgressComplete()
{
    // Kept up to date by onLoadingProgressChange(), and only while a handler is set.
    return m_progressComplete;
}

void KWOCefView::reservedB(qint32) {}

QString KWOCefView::reservedText()
{
    return QString();
}

void KWOCefView::addPreloadDir(const QString &urlFilter, const QString &localPath, const QString &identifier)
{
    qDebug() << "KWOCefView::addPreloadDir"
             << "urlFilter ===" << urlFilter << "localPath ===" << localPath << "identifier ===" << identifier;
    // The identifier is the key by which removePreloadDir() takes this folder away again.
    addFolderResourceProvider(urlFilter, localPath, identifier);
}

void KWOCefView::removePreloadDir(const QString &identifier)
{
    qDebug() << "KWOCefView::removePreloadDir"
             << "identifier ===" << identifier;
    removeResourceProvider(identifier);
}

void KWOCefView::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    qDebug() << "KWOCefView::onLoadingStateChanged"
             << "isLoading ==" << isLoading << "canGoBack ==" << canGoBack << "canGoForward ===" << canGoForward;
    if (m_handler)
        m_handler->onLoadingStateChanged(isLoading, canGoBack, canGoForward);
    emit signalLoadingStateChanged(isLoading, canGoBack, canGoForward);
}

void KWOCefView::onLoadStart()
{
    qDebug() << "KWOCefView::onLoadStart";
    if (m_handler)
        m_handler->onLoadStart();
    emit signalLoadStart();
}

void KWOCefView::onLoadEnd(int httpStatusCode)
{
    qDebug() << "KWOCefView::onLoadEnd";
    if (m_handler)
        m_handler->onLoadEnd(httpStatusCode);
    emit signalLoadEnd(httpStatusCode);
}

void KWOCefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    if (m_handler)
        m_handler->onLoadError(errorCode, errorMsg, failedUrl);
    emit signalLoadError(errorCode, errorMsg, failedUrl);
}

void KWOCefView::onQCefQueryRequest(const QCefQuery &query)
{
    // Without a handler nobody can answer; the page's query stays open.
    if (!m_handler)
        return;
    // Copied because the query arrives as const and the response is stored in the object that is
    // sent back. The handler's text is fetched synchronously, so the page waits until
    // onQueryRequest() returns; the answer is marked as a success with error code 0.
    QCefQuery answer(query);
    answer.setResponseResult(true, m_handler->onQueryRequest(query.request()), 0);
    responseQCefQuery(answer);
}

void KWOCefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method, const QVariantList &arguments)
{
    // Tested before the handler and the signal, so neither hears of a drag call.
    if (method == kDragMethod) {
        dragWindow();
        return;
    }
    if (m_handler)
        m_handler->onInvokeMethodNotify(browserId, frameId, method, arguments);
    emit signalInvokeMethodNotify(method, arguments);
}

void KWOCefView::dragWindow()
{
    // The window system moves the window that holds the view, following the
    // pressed mouse button.
    QWindow *window = this->window()->windowHandle();
    // windowHandle() is null as long as the top-level widget has no native window. That case and a
    // refused move are only logged, and the window stays where it is.
    if (!window || !window->startSystemMove())
        qDebug() << "KWOCefView::dragWindow"
                 << "the window system did not start a move";
}

void KWOCefView::onDownloadFinish(QString fullPath)
{
    qDebug() << "KWOCefView::onDownloadFinish" << fullPath;
    emit signalonDownloadFinish(fullPath);
}

void KWOCefView::onDownloadUpdate(int progress)
{
    emit signalDownloadUpdate(progress);
}

void KWOCefView::onUrlChanged(QString url)
{
    // Masking applies to the log line alone; listeners get the address unchanged.
    qDebug() << "KWOCefView::onUrlChanged" << kwo::LogMask::maskText(url);
    emit signalUrlChanged(url);
}

void KWOCefView::onBeforePopup(const QString &url)
{
    qDebug() << "KWOCefView::onBeforePopup" << kwo::LogMask::maskText(url);
    if (m_handler)
        m_handler->onBeforePopup(url);
    emit signalBeforePopup(url);
}

void KWOCefView::onTitleChange(const QString &title)
{
    qDebug() << "KWOCefView::onTitleChange" << title;
    if (m_handler)
        m_handler->onTitleChange(title);
    emit signalTitleChange(title);
}

void KWOCefView::onResourceLoadComplete(int requestStatus, QString requestUrl, qint64 length)
{
    emit signalOnResourceLoadComplete(requestStatus, requestUrl, length);
}

void KWOCefView::onConsoleMessage(int level, const QString &message, const QString &source, int line)
{
    emit signalOnConsoleMessage(level, message, source, line);
}

void KWOCefView::onLoadingProgressChange(double progress)
{
    // A handler hears of completion once per load: a second 1.0 without a
    // lower value in between is not passed on.
    if (m_handler) {
        // For the values 0.4, 1.0, 1.0, 0.2, 1.0 the handler gets 0.4, 1.0, 0.2, 1.0, while the
        // signal below is emitted all five times.
        if (progress < 1.0) {
            m_progressComplete = false;
            m_handler->onLoadingProgressChange(progress);
        } else if (!m_progressComplete) {
            m_handler->onLoadingProgressChange(progress);
            // Set after the call, so a handler that asks isProgressComplete() while it is being
            // told of 1.0 still gets false.
            m_progressComplete = true;
        }
    }
    emit signalLoadingProgressChange(progress);
}
