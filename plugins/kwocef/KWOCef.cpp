#include "kwocef/KWOCef.h"

#include "kwocef/KWOCefView.h"

#include <qcefview/QCefSetting.h>

#include <QDir>

KWOCef::KWOCef() = default;

KWOCef::~KWOCef() = default;

IKWOCef *KWOCef::getInst(const QString &url, QWidget *parent, bool)
{
    auto *view = new KWOCefView(url, parent);
    IKWOCef *cef = view;
    m_views.append(cef);
    // A view deleted with its parent widget is forgotten, so that a later
    // release cannot delete it a second time.
    connect(view, &QObject::destroyed, this, [this, cef] { forget(cef); });
    return cef;
}

void KWOCef::forget(IKWOCef *view)
{
    m_views.removeAll(view);
    if (m_warmUpView == view)
        m_warmUpView = nullptr;
}

void KWOCef::releaseIKWOCefPtr(IKWOCef *view)
{
    if (m_views.contains(view)) {
        m_views.removeAll(view);
        if (auto *cefView = dynamic_cast<KWOCefView *>(view))
            delete cefView;
    }
    // Once no view is left the browser's helper processes could be ended;
    // the web engine ends its own processes, so there is nothing to do.
}

void KWOCef::setCachePath(QString path)
{
    QCefSetting::setCachePath(path);
}

void KWOCef::setResourcePath(QString path)
{
    QCefSetting::setResourceDirectoryPath(path);
    QCefSetting::setLocalesDirectoryPath(path + QDir::separator() + QStringLiteral("locales"));
}

void KWOCef::setUserAgent(QString suffix)
{
    QCefSetting::setUserAgent(QCefSetting::userAgent() + suffix);
}

void KWOCef::setUserDataPath(QString path)
{
    QCefSetting::setUserDataPath(path);
}

void KWOCef::setCookie(QString name, QString value, QString url)
{
    QCefSetting::setCookie(name, value, url);
}

void KWOCef::setLogPath(QString path)
{
    QCefSetting::setLogPath(path);
}

void KWOCef::globleInit()
{
    m_warmUpView = getInst(QStringLiteral("about:blank"), nullptr, false);
}

void KWOCef::globleRelease()
{
    // The pointer is cleared with the view, so that a second call cannot
    // hit a later view that happens to reuse the address.
    IKWOCef *view = m_warmUpView;
    m_warmUpView = nullptr;
    releaseIKWOCefPtr(view);
}

void KWOCef::setBrowserSubProcessPath(QString path)
{
    QCefSetting::setBrowserSubProcessPath(path);
}
