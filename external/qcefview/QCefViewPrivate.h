#pragma once

#include "qcefview/CefFolderProviders.h"

#include <QObject>
#include <QSet>
#include <QUrl>

class QCefView;
class QWebChannel;
class QWebEnginePage;
class QWebEngineView;

namespace qcefview {

class CefBridge;
class CefPage;
class CefRequestInterceptor;

// The engine objects behind one QCefView and the routes from them to the
// view's callbacks.
class QCefViewPrivate : public QObject
{
    Q_OBJECT
public:
    explicit QCefViewPrivate(QCefView *view);
    ~QCefViewPrivate() override;

    static QCefViewPrivate *fromPage(QWebEnginePage *page);
    // An address, or an absolute local path as a file address.
    static QUrl toUrl(const QString &text);

    void load(const QUrl &url);
    // Whether the page may go to url; a refusal is logged and reported.
    bool allowNavigation(const QUrl &url, bool isMainFrame);

    QWebEnginePage *page() const;
    // Ends the page and the widget that shows it (the view stays empty).
    void releasePage();
    CefBridge *bridge() const { return m_bridge; }
    CefFolderProviders &providers() { return m_providers; }
    int browserId() const { return m_browserId; }
    bool isLoading() const { return m_loading; }

    bool answerQuery(qint64 id, bool success, const QString &response, int error);

    // Routes from the engine objects to the view's callbacks.
    void consoleMessage(int level, const QString &message, const QString &source, int line);
    void beforePopup(const QString &url);
    void resourceLoadComplete(int status, const QString &url, qint64 length);
    void downloadUpdate(int progress);
    void downloadFinish(const QString &path);

private:
    void connectPage();
    void installBridgeScript();

    QCefView *q;
    int m_browserId;
    CefFolderProviders m_providers;
    QWebEngineView *m_webView = nullptr;
    CefPage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    CefBridge *m_bridge = nullptr;
    CefRequestInterceptor *m_interceptor = nullptr;
    QSet<qint64> m_openQueries;
    bool m_loading = false;
    // A refused navigation is reported once, not again as a failed load.
    bool m_refusalReported = false;
};

} // namespace qcefview
