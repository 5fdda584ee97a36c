/*
 * Sets up the surroundings for login tests: a simulated school server and an ini file that sends
 * the passport, admin and teaching hosts to it. The web and account hosts get names under the
 * reserved .test domain instead. Tests can add routes before acting and read back the requests the
 * server recorded.
 */
#include "LoginTestEnv.h"

#include "login/LoginSettings.h"
#include "QtTestHelpers.h"
#include "RefusedPort.h"

#include <QJsonDocument>

LoginTestEnv::LoginTestEnv()
    : m_sim(std::make_unique<testsupport::SchoolSim>())
{
    // Cuts the closing slash from the server's address, which must end in one; any other last
    // character would be lost.
    const std::string base = m_sim->baseUrl().substr(0, m_sim->baseUrl().size() - 1);
    const std::string ini = "[Host]\n"
                            "passportHost="
                            + base
                            + "\n"
                              "adminHost="
                            + base
                            + "\n"
                              "teachingHost="
                            + base
                            + "\n"
                              "webHost=http://web.school.test\n"
                              "accountHost=https://account.school.test\n"
                              "mailDomain=school.test\n";
    LoginSettings::setIniPath(QString::fromStdString(m_dir.write("version.ini", ini)));
}

LoginTestEnv::~LoginTestEnv()
{
    // Runs before the members are destroyed, so the settings stop naming the ini file before its
    // directory object goes.
    LoginSettings::setIniPath(QString());
}

QString LoginTestEnv::baseUrl() const
{
    QString url = QString::fromStdString(m_sim->baseUrl());
    url.chop(1);
    return url;
}

QJsonArray LoginTestEnv::requests(const QString &path) const
{
    return testsupport::jsonArray(m_sim->requests(path.toStdString()));
}

// Gives the newest request's body; no request, or a body that is not a JSON object, gives an empty
// object.
QJsonObject LoginTestEnv::lastBody(const QString &path) const
{
    const QJsonArray all = requests(path);
    if (all.isEmpty())
        return QJsonObject();
    const QString body = all.last().toObject().value(QStringLiteral("body")).toString();
    return QJsonDocument::fromJson(body.toUtf8()).object();
}

bool LoginTestEnv::addRoute(const QJsonObject &route)
{
    return m_sim->addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
}

// The port object is created on the first call and kept, so later calls return the same address.
QString LoginTestEnv::deadUrl()
{
    // A port that refuses connections, this program's whole run.
    static const testsupport::RefusedPort port;
    return QStringLiteral("http://127.0.0.1:%1").arg(port.number());
}
