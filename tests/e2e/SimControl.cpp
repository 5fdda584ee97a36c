/*
 * Asks a running school server for its recorded requests and switches its probe, over local HTTP
 * with a new client for each call. A failed request gives an empty array or false, so an empty
 * array does not prove that nothing was received.
 */
#include "SimControl.h"

#include <QJsonDocument>
#include <httplib.h>

namespace {
httplib::Client client(int port)
{
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5);
    c.set_read_timeout(15);
    return c;
}
} // namespace

QJsonArray SimControl::requests(const QString &path) const
{
    httplib::Client c = client(m_port);
    httplib::Params params;
    if (!path.isEmpty())
        params.emplace("path", path.toStdString());
    const auto r = c.Get("/__sim/requests", params, httplib::Headers{});
    if (!r || r->status != 200)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).array();
}

QJsonArray SimControl::requestsEndingWith(const QString &suffix) const
{
    QJsonArray matching;
    for (const QJsonValue &request : requests()) {
        // An entry without a path reads as "" and matches only an empty suffix.
        if (request.toObject().value("path").toString().endsWith(suffix))
            matching.append(request);
    }
    return matching;
}

bool SimControl::setProbeOpen(bool open) const
{
    httplib::Client c = client(m_port);
    const auto r = c.Post("/__sim/probe", open ? R"({"open":true})" : R"({"open":false})", "application/json");
    if (!r || r->status != 200)
        return false;
    // {"ok": true, "open": bool, "port": n}
    const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
    // A missing "open" would read as false through toBool() and pass for a closed probe, hence
    // isBool().
    return reply.value("ok").toBool() && reply.value("open").isBool() && reply.value("open").toBool() == open;
}
