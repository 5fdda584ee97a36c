#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace dotbook {

// Watches one network reply: aborts it when no answer came within the
// time-out, and tells when it has finished (also after an abort). The reply
// becomes the watchdog's child.
class HttpAPIReply : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 15000;

    explicit HttpAPIReply(QObject *parent = nullptr);

    void setTimeout(int ms) { m_timer.setInterval(ms); }
    int timeout() const { return m_timer.interval(); }
    void setReply(QNetworkReply *reply);
    QNetworkReply *reply() const { return m_reply; }

signals:
    void finished();

private slots:
    void onTimeout();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

private:
    QTimer m_timer;
    QPointer<QNetworkReply> m_reply;
};

} // namespace dotbook
