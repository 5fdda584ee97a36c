#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The school API's HTTP operator. Replies come back as signals of
// getObject(): sglHttpRequestFinish(QString,QJsonObject,QString),
// sglHttpRequestError(QString,int,QString) and sglhttptimeout(QString); the
// owner of a request picks its own failure and time-out by the request id of
// sglHttpRequestFailed(int,QString,int,QString) and
// sglHttpRequestTimedOut(int,QString). An empty answer ({} or []) is told
// only through sglHttpRequestFailed.
class IKWOHttpOperator
{
public:
    virtual ~IKWOHttpOperator() = default;
    virtual QObject *getObject() = 0;
    virtual void setCommonHeader(QJsonObject header) = 0;
    virtual void setCommonParam(QJsonObject params) = 0;
    // Both return the request id that the reply carries as "replayId".
    virtual int post(QJsonObject header, QJsonObject body, QString urlPath, QString host) = 0;
    virtual int get(QJsonObject header, QJsonObject params, QString urlPath, QString host) = 0;
    virtual void reservedRequest(QJsonObject, QJsonObject, QString, QString) = 0;
    virtual void reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) = 0;
};

Q_DECLARE_INTERFACE(IKWOHttpOperator, "com.kwo.network.IKWOHttpOperator")
