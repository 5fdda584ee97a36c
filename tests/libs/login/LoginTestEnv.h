#pragma once

#include "SchoolSim.h"
#include "TempDir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

// One test's world: the local school server and a version.ini that points
// every host of the login library at it.
class LoginTestEnv
{
public:
    LoginTestEnv();
    ~LoginTestEnv();

    testsupport::SchoolSim &sim() { return *m_sim; }
    QString baseUrl() const; // without the final "/"
    // Recorded requests of one path.
    QJsonArray requests(const QString &path) const;
    // Body of the last recorded request of a path, parsed as JSON.
    QJsonObject lastBody(const QString &path) const;
    bool addRoute(const QJsonObject &route);
    // A loopback URL on which nothing listens.
    static QString deadUrl();

private:
    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::SchoolSim> m_sim;
};
