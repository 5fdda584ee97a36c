/*
 * Declares a watcher that puts a deadline on a network reply and passes on how it ended.
 */
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

namespace updater {

// Watches one reply: reports it finished, failed or timed out, once.
class HttpAPIReply : public QObject
{
    Q_OBJECT
public:
    explicit HttpAPIReply(QObject *parent = nullptr);

    void setInterval(int ms) { m_timer.setInterval(ms); }
    // Takes ownership of reply, which must not be null.
    void setReply(QNetworkReply *reply);
    // Null until setReply(); the reply dies with this object.
    QNetworkReply *reply() const { return m_reply; }

signals:
    void finished();
    void time_out();
    void net_error();

public slots:
    void onTimeout();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

private:
    // Set once the deadline has passed; later signals of the reply are then ignored.
    bool m_timedOut = false;
    bool m_reported = false;
    QTimer m_timer;
    QNetworkReply *m_reply = nullptr;
};

} // namespace updater
