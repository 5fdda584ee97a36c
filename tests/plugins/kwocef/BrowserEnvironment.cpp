/*
 * Holds one process-wide environment behind a file-local pointer: create() builds it once, get()
 * hands it out and destroy() removes it. The constructor points the engine's resource, helper,
 * cache and log paths into the temporary folder, and addPage() registers a page with the local
 * server as a JSON route and returns its address.
 */
#include "BrowserEnvironment.h"

#include "kwocef/KWOCef.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
BrowserEnvironment *environment = nullptr;
} // namespace

void BrowserEnvironment::create()
{
    if (!environment)
        environment = new BrowserEnvironment;
}

void BrowserEnvironment::destroy()
{
    delete environment;
    environment = nullptr;
}

BrowserEnvironment &BrowserEnvironment::get()
{
    // Dereferences without a check, so this is valid only between create() and destroy().
    return *environment;
}

BrowserEnvironment::BrowserEnvironment()
    : m_manager(new KWOCef)
    , m_sim(new testsupport::SchoolSim)
{
    // The client's order of settings, before any view exists.
    m_manager->setUserAgent(QString::fromLatin1(kUserAgentSuffix));
    m_manager->setResourcePath(QString::fromStdString(m_temp.file("resources")));
    m_manager->setBrowserSubProcessPath(QString::fromStdString(m_temp.file("QCefWing")));
    m_manager->setCachePath(QString::fromStdString(m_temp.file("kwoCef")));
    m_manager->setLogPath(logPath());
}

// Defined here, where KWOCef is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
BrowserEnvironment::~BrowserEnvironment() = default;

QString BrowserEnvironment::logPath() const
{
    return QString::fromStdString(m_temp.file("log/cefLog/debug.log"));
}

QString BrowserEnvironment::addPage(const QString &path, const QString &html)
{
    const QJsonObject route{{"method", "GET"}, {"path", path}, {"body", html}, {"contentType", "text/html"}};
    m_sim->addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
    return url(path);
}

QString BrowserEnvironment::url(const QString &path) const
{
    return QString::fromStdString(m_sim->url(path.toStdString()));
}
