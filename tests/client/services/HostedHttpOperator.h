#pragma once

#include <kwonetwork/IKWOHttpOperator.h>

#include <QHash>
#include <QList>
#include <QString>

// The network centre's HTTP operator as the client uses it, with requests
// that name no host sent to the given host (the test's local school server)
// instead of the configured one. Signals come straight from the real operator.
// The id of the last request on each path is kept, so that a test can tell
// the operator's outcome of the very request the client sent.
class HostedHttpOperator : public IKWOHttpOperator
{
public:
    HostedHttpOperator(IKWOHttpOperator *real, const QString &host);

    QObject *getObject() override;
    void setCommonHeader(QJsonObject header) override;
    void setCommonParam(QJsonObject params) override;
    int post(QJsonObject header, QJsonObject body, QString urlPath, QString host) override;
    int get(QJsonObject header, QJsonObject params, QString urlPath, QString host) override;
    void reservedRequest(QJsonObject, QJsonObject, QString, QString) override {}
    void reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) override {}

    // The id of the last request sent on the path; -1 when none was.
    int lastRequestId(const QString &urlPath) const { return m_lastIds.value(urlPath, -1); }
    // The ids of every request sent, in the order sent.
    const QList<int> &sentIds() const { return m_sent; }

private:
    IKWOHttpOperator *m_real;
    QString m_host;
    QHash<QString, int> m_lastIds;
    QList<int> m_sent;
};
