/*
 * Passes calls on to the real operator and puts in the test server's host where the caller names
 * none. Requests also leave their id behind, by path and in the order sent.
 */
#include "HostedHttpOperator.h"

HostedHttpOperator::HostedHttpOperator(IKWOHttpOperator *real, const QString &host)
    : m_real(real)
    , m_host(host)
{
}

QObject *HostedHttpOperator::getObject()
{
    return m_real->getObject();
}

void HostedHttpOperator::setCommonHeader(QJsonObject header)
{
    m_real->setCommonHeader(header);
}

void HostedHttpOperator::setCommonParam(QJsonObject params)
{
    m_real->setCommonParam(params);
}

int HostedHttpOperator::post(QJsonObject header, QJsonObject body, QString urlPath, QString host)
{
    const int id = m_real->post(header, body, urlPath, host.isEmpty() ? m_host : host);
    // Replaces the path's earlier id, whether that came from post or get; m_sent keeps both.
    m_lastIds.insert(urlPath, id);
    m_sent.append(id);
    return id;
}

int HostedHttpOperator::get(QJsonObject header, QJsonObject params, QString urlPath, QString host)
{
    const int id = m_real->get(header, params, urlPath, host.isEmpty() ? m_host : host);
    m_lastIds.insert(urlPath, id);
    m_sent.append(id);
    return id;
}
