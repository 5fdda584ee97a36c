#pragma once

#include "qcefview/qcefview_global.h"

#include <QString>
#include <QVariantList>
#include <QWidget>

class QCefEvent;
class QCefQuery;

namespace qcefview {
class QCefViewPrivate;
} // namespace qcefview

// An embedded browser widget over Qt WebEngine.
//
// Pages reach native code through the object QCefClient, which the view puts
// into every page:
//   QCefClient.invokeMethod(method, arg...)   -> onInvokeMethodNotify
//   QCefClient.addEventListener(name, fn)     <- broadcastEvent
//   QCefClient.removeEventListener(name, fn)
//   QCefQuery({request, onSuccess(response), onFailure(code, message)})
//                                             -> onQCefQueryRequest
//
// Pages are loaded from http, https, "about:blank" and the folders mapped
// with addFolderResourceProvider; any other address is refused with a log
// line and reported through onLoadError. A navigation to a "qcef:" address
// is not loaded but handed to onQCefUrlRequest.
//
// Subclasses override the protected callbacks; all of them run on the GUI
// thread.
class QCEFVIEW_EXPORT QCefView : public QWidget
{
    Q_OBJECT
public:
    // url may be an address or an absolute local file path.
    QCefView(const QString &url, QWidget *parent = nullptr);
    ~QCefView() override;

    // Number of this browser, unique in the process.
    int browserId() const;

    void navigateToUrl(const QString &url);
    bool browserCanGoBack() const;
    bool browserCanGoForward() const;
    void browserGoBack();
    void browserGoForward();
    void browserReload();
    bool browserIsLoading() const;
    void browserStopLoad();

    // Runs code in the main frame of the current page. False when the code
    // is empty; otherwise the script was handed to the page (its result is
    // not awaited).
    bool executeJavaScript_KWO(const QString &code);

    // Delivers the event to the page's listeners of name.
    bool broadcastEvent(const QString &name, const QCefEvent &event);

    // Answers a query received through onQCefQueryRequest; false when the
    // query is unknown or already answered.
    bool responseQCefQuery(const QCefQuery &query);

    // Serves files of localPath for the requests that match urlFilter:
    // - a local file below localPath (a page opened by its path);
    // - an http(s) address that urlFilter matches by scheme, host and path
    //   (never by its query), when a file exists at localPath + the rest of
    //   the address's path. urlFilter is a scheme ("http" covers http and
    //   https, "https" only https: the whole path counts), a base address
    //   ("https://host/base": the path below "/base/"), or a folder name or
    //   path ("name": the path below "/name/" on any host).
    // Requests without such a file go to the network as usual. Pages served
    // this way live under "kwo-local://" and fetch their relative files from
    // the same folder; only this view is served from it. An identifier in
    // use is replaced. False when an argument is empty or localPath is not a
    // folder.
    bool addFolderResourceProvider(const QString &urlFilter, const QString &localPath, const QString &identifier);
    // False when no provider has that identifier.
    bool removeResourceProvider(const QString &identifier);

protected:
    virtual void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    virtual void onLoadStart();
    // httpStatusCode: 200 for a page served from a mapped folder; 0 when the
    // engine did not report the status (network pages).
    virtual void onLoadEnd(int httpStatusCode);
    virtual void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    virtual void onQCefUrlRequest(const QString &url);
    virtual void onQCefQueryRequest(const QCefQuery &query);
    virtual void onInvokeMethodNotify(int browserId, int frameId, const QString &method, const QVariantList &arguments);
    virtual void onDownloadFinish(QString fullPath);
    virtual void onDownloadUpdate(int progress);
    virtual void onUrlChanged(QString url);
    // A page asked for a new window; it is not opened.
    virtual void onBeforePopup(const QString &url);
    virtual void onTitleChange(const QString &title);
    // Reported for the files served from mapped folders: requestStatus 1
    // when served, 4 when the file could not be served.
    virtual void onResourceLoadComplete(int requestStatus, QString requestUrl, qint64 length);
    // level: 2 information, 3 warning, 4 error.
    virtual void onConsoleMessage(int level, const QString &message, const QString &source, int line);
    // progress from 0.0 to 1.0.
    virtual void onLoadingProgressChange(double progress);

private:
    friend class qcefview::QCefViewPrivate;
    qcefview::QCefViewPrivate *d;
};
