#pragma once

#include <QString>
#include <QVariantList>

// Callbacks that a caller may register on a browser view (IKWOCef::setHandler).
// The view calls them on the GUI thread, before it emits the signal of the
// same event. The view does not own the handler, and never deletes it
// through this interface.
class IKWOCefHandler
{
public:
    virtual void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward) = 0;
    virtual void onLoadStart() = 0;
    virtual void onLoadEnd(int httpStatusCode) = 0;
    virtual void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) = 0;
    virtual void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                      const QVariantList &arguments) = 0;
    // The answer to a page's QCefQuery.
    virtual QString onQueryRequest(const QString &request) = 0;
    virtual void onLoadingProgressChange(double progress) = 0;
    virtual void onBeforePopup(const QString &url) = 0;
    virtual void onTitleChange(const QString &title) = 0;

protected:
    ~IKWOCefHandler() = default;
};
