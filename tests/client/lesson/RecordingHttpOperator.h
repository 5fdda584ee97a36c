#pragma once

#include <kwonetwork/IKWOHttpOperator.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// An HTTP operator that keeps what is posted and sends nothing; its signals
// are emitted by the test as replies of the client.
class RecordingHttpOperator : public QObject, public IKWOHttpOperator
{
    Q_OBJECT
    Q_INTERFACES(IKWOHttpOperator)

public:
    struct Post
    {
        QJsonObject header;
        QJsonObject body;
        QString path;
        QString host;
    };

    QObject *getObject() override { return this; }
    void setCommonHeader(QJsonObject) override {}
    void setCommonParam(QJsonObject) override {}
    int post(QJsonObject header, QJsonObject body, QString urlPath, QString host) override
    {
        posts.append({header, body, urlPath, host});
        return posts.size();
    }
    int get(QJsonObject, QJsonObject, QString, QString) override { return 0; }
    void reservedRequest(QJsonObject, QJsonObject, QString, QString) override {}
    void reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) override {}

    QList<Post> posts;

signals:
    void sglHttpRequestFinish(QString urlPath, QJsonObject jsonObj, QString requestUrl);
    void sglHttpRequestError(QString urlPath, int errCode, QString requestUrl);
    void sglhttptimeout(QString api);
    void sglHttpRequestFailed(int requestId, QString urlPath, int errCode, QString requestUrl);
    void sglHttpRequestTimedOut(int requestId, QString api);
};
