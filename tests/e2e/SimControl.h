#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The control paths of a school server that runs already (the one run.sh
// started): what it received, and its on-line probe's port.
class SimControl
{
public:
    explicit SimControl(int port) : m_port(port) {}

    // The recorded requests of one path (all when path is empty).
    QJsonArray requests(const QString &path = {}) const;
    // The recorded requests whose path ends with suffix.
    QJsonArray requestsEndingWith(const QString &suffix) const;
    // Opens or closes the probe's listener; true when the server says it is
    // in that state now.
    bool setProbeOpen(bool open) const;

private:
    int m_port;
};
