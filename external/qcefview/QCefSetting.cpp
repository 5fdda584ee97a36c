/*
 * Keeps the browser settings of the whole process in one static Values object and sets cookies in
 * the shared profile. Most paths are merely stored here, while a new user agent or cache path is
 * also passed to CefContext at once. The user data path has to be set before the shared profile
 * exists to count in this run.
 */
#include "qcefview/QCefSetting.h"

#include "qcefview/CefContext.h"

#include "common/LogMask.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

struct Values
{
    QString subProcessPath;
    QString resourcePath;
    QString localesPath;
    QString userAgent;
    QString cachePath;
    QString userDataPath;
    QString logPath;
};

// Built at the first call, so a setter may run before other static objects are ready.
Values &values()
{
    static Values v;
    return v;
}

// The engine's own user agent, read from a short-lived profile that keeps
// nothing on disk.
QString engineUserAgent()
{
    // A web engine profile needs the application object. Without one the text stays empty, and
    // userAgent asks again at its next call.
    if (!QCoreApplication::instance())
        return {};
    QWebEngineProfile probe;
    return probe.httpUserAgent();
}

} // namespace

void QCefSetting::setBrowserSubProcessPath(const QString &path)
{
    values().subProcessPath = path;
}
QString QCefSetting::browserSubProcessPath()
{
    return values().subProcessPath;
}

void QCefSetting::setResourceDirectoryPath(const QString &path)
{
    values().resourcePath = path;
}
QString QCefSetting::resourceDirectoryPath()
{
    return values().resourcePath;
}

void QCefSetting::setLocalesDirectoryPath(const QString &path)
{
    values().localesPath = path;
}
QString QCefSetting::localesDirectoryPath()
{
    return values().localesPath;
}

void QCefSetting::setUserAgent(const QString &agent)
{
    values().userAgent = agent;
    qcefview::CefContext::instance().applyUserAgent();
}

QString QCefSetting::userAgent()
{
    if (values().userAgent.isEmpty())
        values().userAgent = engineUserAgent();
    return values().userAgent;
}

void QCefSetting::setCachePath(const QString &path)
{
    values().cachePath = path;
    qcefview::CefContext::instance().applyCachePath();
}
QString QCefSetting::cachePath()
{
    return values().cachePath;
}

void QCefSetting::setUserDataPath(const QString &path)
{
    values().userDataPath = path;
    if (qcefview::CefContext::instance().hasProfile())
        qcefview::CefContext::log(
            QStringLiteral("user data path set after the first view; it applies at the next start"));
}
QString QCefSetting::userDataPath()
{
    return values().userDataPath;
}

void QCefSetting::setLogPath(const QString &path)
{
    values().logPath = path;
}
QString QCefSetting::logPath()
{
    return values().logPath;
}

// May create the shared profile through CefContext::profile(), after which a new user data path
// waits for the next start.
bool QCefSetting::setCookie(const QString &name, const QString &value, const QString &url)
{
    const QUrl site(url);
    const QString scheme = site.scheme().toLower();
    if (name.isEmpty() || !site.isValid() || site.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The cookie's value is left out of the log line, and the address is masked.
        qcefview::CefContext::log(
            QStringLiteral("cookie refused: name \"%1\", url \"%2\"").arg(name, kwo::LogMask::maskText(url)));
        return false;
    }
    QWebEngineProfile *profile = qcefview::CefContext::instance().profile();
    if (!profile) {
        qcefview::CefContext::log(QStringLiteral("cookie refused: no application object"));
        return false;
    }
    // Without an expiry date this is a session cookie. The path "/" makes it count for the whole
    // site, not just for the path in url.
    QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
    cookie.setPath(QStringLiteral("/"));
    profile->cookieStore()->setCookie(cookie, site);
    // The store works asynchronously, so true means handed over, not yet stored.
    return true;
}
