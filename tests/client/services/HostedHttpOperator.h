#pragma once

#include <kwonetwork/IKWOHttpOperator.h>

#include <QString>

// The network centre's HTTP operator as the client uses it, with requests
// that name no host sent to the given host (the test's local school server)
// instead of the configured one. Signals come straight from the real operator.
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

private:
    IKWOHttpOperator *m_real;
    QString m_host;
};
