#pragma once

#include "kwocef/IKWOCefManager.h"
#include "kwocef/kwocef_global.h"

#include <QList>
#include <QObject>

// The browser plug-in object: the client makes one and keeps it as its
// IKWOCefManager. It is also a Qt plug-in ("com.kwo.cef/1.0").
// Deleting it leaves the views it made alive.
class KWOCEF_EXPORT KWOCef : public QObject, public IKWOCefManager
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.kwo.cef/1.0")
    Q_INTERFACES(IKWOCefManager)
public:
    KWOCef();
    virtual ~KWOCef();

    IKWOCef *getInst(const QString &url, QWidget *parent, bool flag) override;
    void releaseIKWOCefPtr(IKWOCef *view) override;
    void setCachePath(QString path) override;
    void setResourcePath(QString path) override;
    void setUserAgent(QString suffix) override;
    void setUserDataPath(QString path) override;
    void setCookie(QString name, QString value, QString url) override;
    void setLogPath(QString path) override;
    void globleInit() override;
    void globleRelease() override;
    void setBrowserSubProcessPath(QString path) override;

private:
    void forget(IKWOCef *view);

    QList<IKWOCef *> m_views;
    IKWOCef *m_warmUpView = nullptr;
};
