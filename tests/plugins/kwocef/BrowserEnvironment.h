#pragma once

#include "SchoolSim.h"
#include "TempDir.h"

#include <QString>
#include <memory>

class KWOCef;

// What the browser tests share: a temporary folder for the browser's cache
// and log, the plug-in object set up as the client sets it up, and the
// local school server that serves the test pages.
class BrowserEnvironment
{
public:
    static constexpr const char *kUserAgentSuffix = " kwo-win/1.0";

    static void create();
    static void destroy();
    static BrowserEnvironment &get();

    KWOCef &manager() { return *m_manager; }
    testsupport::SchoolSim &sim() { return *m_sim; }
    const testsupport::TempDir &temp() const { return m_temp; }
    QString logPath() const;

    // Adds a GET route answering html and returns the page's address.
    QString addPage(const QString &path, const QString &html);
    QString url(const QString &path) const;

private:
    BrowserEnvironment();
    ~BrowserEnvironment();

    testsupport::TempDir m_temp;
    std::unique_ptr<KWOCef> m_manager;
    std::unique_ptr<testsupport::SchoolSim> m_sim;
};
