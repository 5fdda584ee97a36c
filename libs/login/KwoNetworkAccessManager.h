#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Sends JSON POST requests for the teacher login and reports each outcome by
// the API path of its URL. Every request has its own single-shot watchdog;
// the reply and its timer know each other through dynamic properties, so
// whichever ends first disposes of the other.
class KwoNetworkAccessManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 20000;

    explicit KwoNetworkAccessManager(QObject *parent = nullptr);
    ~KwoNetworkAccessManager() override;

    void post(const QString &host, const QString &api, const QJsonObject &headers, const QJsonObject &body);

    // Watchdog of the requests sent from now on.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

signals:
    void sgnlHttpReply(QString api, QJsonObject result);
    void sgnlHttpError(QString api, int code);

private slots:
    void onFinished(QNetworkReply *reply);
    void onTimeout();

private:
    QNetworkAccessManager *manager = nullptr;
    int m_timeoutMs = kDefaultTimeoutMs;
};
