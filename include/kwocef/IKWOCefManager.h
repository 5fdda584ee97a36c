#pragma once

#include <QObject>
#include <QString>

class IKWOCef;
class QWidget;

// The browser manager: process-wide browser settings and the views.
// The settings are meant to be given before the first view exists.
// The object behind it is deleted as a KWOCef, never through this interface.
class IKWOCefManager
{
public:
    // A view showing url as a child of parent; the flag has no effect.
    virtual IKWOCef *getInst(const QString &url, QWidget *parent, bool flag) = 0;
    // Deletes a view made by getInst; other pointers are left alone.
    virtual void releaseIKWOCefPtr(IKWOCef *view) = 0;
    virtual void setCachePath(QString path) = 0;
    // Resource folder; its "locales" subfolder becomes the locales folder.
    virtual void setResourcePath(QString path) = 0;
    // Appended to the current user agent.
    virtual void setUserAgent(QString suffix) = 0;
    virtual void setUserDataPath(QString path) = 0;
    // Cookie name = value for the http(s) site url.
    virtual void setCookie(QString name, QString value, QString url) = 0;
    virtual void setLogPath(QString path) = 0;
    // Makes a warm-up view on "about:blank".
    virtual void globleInit() = 0;
    // Releases the warm-up view.
    virtual void globleRelease() = 0;
    virtual void setBrowserSubProcessPath(QString path) = 0;

protected:
    ~IKWOCefManager() = default;
};

#define IKWOCefManager_iid "com.KWO.bricks.IKWOCefM/1.0"
Q_DECLARE_INTERFACE(IKWOCefManager, IKWOCefManager_iid)
