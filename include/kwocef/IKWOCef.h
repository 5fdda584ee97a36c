#pragma once

#include <QObject>
#include <QString>

class IKWOCefHandler;
class QWidget;

// One embedded browser view, made and released by the browser manager
// (IKWOCefManager). Its signals are reached through getObject():
//   signalLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
//   signalLoadStart()
//   signalLoadEnd(int httpStatusCode)
//   signalLoadError(int errorCode, QString errorMsg, QString failedUrl)
//   signalInvokeMethodNotify(QString method, QVariantList arguments)
//   signalLoadingProgressChange(double progress)
//   signalonDownloadFinish(QString fullPath)
//   signalDownloadUpdate(int progress)
//   signalUrlChanged(QString url)
//   signalBeforePopup(QString url)
//   signalTitleChange(QString title)
//   signalOnResourceLoadComplete(int requestStatus, QString requestUrl, qint64 length)
//   signalOnConsoleMessage(int level, QString message, QString source, int line)
class IKWOCef
{
public:
    virtual ~IKWOCef() = default;

    virtual QObject *getObject() = 0;
    virtual void setHandler(IKWOCefHandler *handler) = 0;
    virtual QWidget *getWidget() = 0;
    // Runs script in the current page; false when it could not be handed over.
    virtual bool executeJavaScript(const QString &script) = 0;
    virtual void navigateToUrl(QString url) = 0;
    // Sends the page the event name with one string property name = value.
    virtual void broadcastEvent(QString name, QString value) = 0;
    virtual bool canGoBack() = 0;
    virtual void goBack() = 0;
    virtual bool canGoForward() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void reservedA(qint32 first, qint32 second) = 0;
    virtual void setReservedFlag(bool flag) = 0;
    // True once a handler has been given a progress of 1.0 or more, until a
    // lower progress arrives.
    virtual bool isProgressComplete() = 0;
    virtual void reservedB(qint32 value) = 0;
    virtual QString reservedText() = 0;
    // Serves files of localPath for the requests matching urlFilter.
    virtual void addPreloadDir(const QString &urlFilter, const QString &localPath, const QString &identifier) = 0;
    virtual void removePreloadDir(const QString &identifier) = 0;
};

#define IKWOCef_iid "com.KWO.bricks.IKWOCef/1.0"
Q_DECLARE_INTERFACE(IKWOCef, IKWOCef_iid)
