#pragma once

#include <kwonetwork/IKWOHttpOperator.h>

#include <QHash>
#include <QString>

// The HTTP operator that the client's objects of a fuzz target are given:
// requests are counted and dropped; the replies are the signals of the
// program's own operator (getObject), which parses what the target feeds it
// as the answer of the last request sent on its path (lastId).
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
    int post(QJsonObject, QJsonObject, QString path, QString) override { return sent(path); }
    int get(QJsonObject, QJsonObject, QString path, QString) override { return sent(path); }
    void reservedRequest(QJsonObject, QJsonObject, QString, QString) override {}
    void reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) override {}

    // The id of the last request sent on the path; 0 when none was.
    int lastId(const QString &path) const { return m_lastIds.value(path); }

private:
    int sent(const QString &path)
    {
        m_lastIds.insert(path, ++m_requests);
        return m_requests;
    }

    QObject *m_replies;
    int m_requests = 0;
    QHash<QString, int> m_lastIds;
};
