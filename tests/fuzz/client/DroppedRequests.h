#pragma once

#include <kwonetwork/IKWOHttpOperator.h>

// The HTTP operator that the client's objects of a fuzz target are given:
// requests are counted and dropped; the replies are the signals of the
// program's own operator (getObject), which parses what the target feeds it.
class DroppedRequests : public IKWOHttpOperator
{
public:
    explicit DroppedRequests(QObject *replies)
        : m_replies(replies)
    {
    }

    QObject *getObject() override { return m_replies; }
    void setCommonHeader(QJsonObject) override {}
    void setCommonParam(QJsonObject) override {}
    int post(QJsonObject, QJsonObject, QString, QString) override { return ++m_requests; }
    int get(QJsonObject, QJsonObject, QString, QString) override { return ++m_requests; }
    void reservedRequest(QJsonObject, QJsonObject, QString, QString) override {}
    void reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) override {}

private:
    QObject *m_replies;
    int m_requests = 0;
};
