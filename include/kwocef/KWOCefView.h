/*
 * Joins two roles in one widget: the public overrides take the client's IKWOCef calls, and the
 * protected overrides receive QCefView's own events and lead to the signals. The handler pointer
 * and the progress flag are the state that links the two sides.
 */
#pragma once

#include "kwocef/IKWOCef.h"
#include "kwocef/kwocef_global.h"

#include <qcefview/QCefView.h>

#include <QString>
#include <QVariantList>

// One embedded browser: a QCefView that the client drives through IKWOCef.
// Browser events become the signals below and, when a handler is set, calls
// of the handler (always before the signal). A page call of
// "onDragAreaMouseDown" moves the window the view sits in instead.
// Made and deleted by KWOCef only.
class KWOCEF_EXPORT KWOCefView : public QCefView, public IKWOCef
{
    Q_OBJECT
    Q_INTERFACES(IKWOCef)
public:
    // Both bases have virtual destructors, so deleting through a QCefView or an IKWOCef pointer
    // runs this one.
    ~KWOCefView() override;

    // Needed because IKWOCef is not a QObject, so signals cannot be connected on the interface
    // pointer itself.
    QObject *getObject() override;
    void setHandler(IKWOCefHandler *handler) override;
    QWidget *getWidget() override;
    bool executeJavaScript(const QString &script) override;
    void navigateToUrl(QString url) override;
    void broadcastEvent(QString name, QString value) override;
    bool canGoBack() override;
    void goBack() override;
    bool canGoForward() override;
    void goForward() override;
    void reload() override;
    void reservedA(qint32 first, qint32 second) override;
    void setReservedFlag(bool flag) override;
    bool isProgressComplete() override;
    void reservedB(qint32 value) override;
    QString reservedText() override;
    void addPreloadDir(const QString &urlFilter, const QString &localPath, const QString &identifier) override;
    void removePreloadDir(const QString &identifier) override;

signals:
    // Renaming a signal or changing its parameters still compiles but breaks string-based
    // connections made through getObject(). Qt normalises const QString & to QString when matching
    // them.
    void signalLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void signalLoadStart();
    void signalLoadEnd(int httpStatusCode);
    void signalLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    // Omits the browser and frame ids, which only the handler's method has parameters for.
    void signalInvokeMethodNotify(const QString &method, const QVariantList &arguments);
    void signalLoadingProgressChange(double progress);
    void signalonDownloadFinish(const QString &fullPath);
    void signalDownloadUpdate(int progress);
    void signalUrlChanged(const QString &url);
    void signalBeforePopup(const QString &url);
    void signalTitleChange(const QString &title);
    void signalOnResourceLoadComplete(int requestStatus, const QString &requestUrl, qint64 length);
    void signalOnConsoleMessage(int level, const QString &message, const QString &source, int line);

protected:
    friend class KWOCef;
    KWOCefView(const QString &url, QWidget *parent);

    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward) override;
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    // No signal matches this event; its counterpart is the handler's onQueryRequest, whose return
    // value is the answer.
    void onQCefQueryRequest(const QCefQuery &query) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
    void onDownloadFinish(QString fullPath) override;
    void onDownloadUpdate(int progress) override;
    void onUrlChanged(QString url) override;
    void onBeforePopup(const QString &url) override;
    void onTitleChange(const QString &title) override;
    void onResourceLoadComplete(int requestStatus, QString requestUrl, qint64 length) override;
    void onConsoleMessage(int level, const QString &message, const QString &source, int line) override;
    void onLoadingProgressChange(double progress) override;

private:
    void dragWindow();

    // A plain pointer without ownership: the handler must outlive the view or be replaced before
    // it dies.
    IKWOCefHandler *m_handler = nullptr;
    bool m_progressComplete = false;
    bool m_reservedFlag = false;
};
