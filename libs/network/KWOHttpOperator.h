#pragma once

#include "kwonetwork/IKWOHttpOperator.h"
#include "network/NetworkSettings.h"

#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QHttpTimer;
class QNetworkAccessManager;
class QNetworkRequest;

// The client's HTTP client for the school API. Calls never block: each
// returns a request id at once and the answer comes later as a signal that
// carries the API path, so every connected object can pick its replies.
class KWOHttpOperator : public QObject, public IKWOHttpOperator
{
    Q_OBJECT
    Q_INTERFACES(IKWOHttpOperator)

public:
    // cloudHost is read from the INI file iniPath (the program's version.ini).
    explicit KWOHttpOperator(QObject *parent = nullptr, const QString &iniPath = NetworkSettings::versionIniPath());
    ~KWOHttpOperator() override;

    QObject *getObject() override;
    void setCommonHeader(QJsonObject header) override;
    void setCommonParam(QJsonObject params) override;
    int post(QJsonObject header, QJsonObject body, QString urlPath, QString host) override;
    int get(QJsonObject header, QJsonObject params, QString urlPath, QString host) override;
    void reservedRequest(QJsonObject, QJsonObject, QString, QString) override;
    void reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) override;

    // Time-out of the following requests (30000 ms unless changed); for tests.
    void setTimeoutMs(int ms);
    // How long a timed-out request may still run before it is aborted
    // (30000 ms unless changed); for tests.
    void setAbortAfterTimeOutMs(int ms) { m_abortAfterTimeOutMs = ms; }
    QString baseHost() const { return m_baseHost; }

signals:
    void sglHttpRequestFinish(QString urlPath, QJsonObject jsonObj, QString requestUrl);
    void sglHttpRequestError(QString urlPath, int errCode, QString requestUrl);
    void sglhttptimeout(QString api);
    // The same ends again with the id of their request, for its owner:
    // a failed request (also an empty answer, {} or [], which reaches only
    // this signal, as nobody else has anything to learn from it) and a
    // time-out, which its owner hears before sglhttptimeout. Each signal
    // carries copies: a listener may hold the loop (a modal box) while the
    // request ends, and the operator reads nothing of it afterwards.
    void sglHttpRequestFailed(int requestId, QString urlPath, int errCode, QString requestUrl);
    void sglHttpRequestTimedOut(int requestId, QString api);
    // A request that got no HTTP answer at all (refused, host not found,
    // aborted): its network error, just before its sglHttpRequestError with
    // status 0, so that a listener can name what failed.
    void sglHttpRequestNetworkError(QString requestUrl, int networkError);

private slots:
    void slotFinished(QNetworkReply *reply);
    void slotError(QNetworkReply::NetworkError code);
    void handlehttptimeOut();

private:
    enum class Kind { Get, JsonPost, FormPost };

    QString requestUrlText(const QString &urlPath, const QString &host);
    void send(Kind kind, const QUrl &url, const QJsonObject &header, const QJsonObject &params, const QString &urlPath);
    void applyHeaders(QNetworkRequest &request, const QJsonObject &header) const;
    void createManager();
    void resetAfterError();

    QString m_baseHost;
    QNetworkAccessManager *m_manager = nullptr;
    QMap<QNetworkReply *, QHttpTimer *> m_replyTimers;
    QJsonObject m_commonHeader;
    QJsonObject m_commonParam;
    int m_requestId = 0;
    int m_timeoutMs = 30000;
    int m_abortAfterTimeOutMs = 30000;
};
