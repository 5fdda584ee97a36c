#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

namespace pendra {

// Watches one reply: reports its end or its error, or aborts it when the
// time-out fires first (and then reports nothing more).
class HttpAPIReply : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit HttpAPIReply(QObject *parent = nullptr);

    void setTimeout(int ms) { m_timer.setInterval(ms); }
    // Takes the reply as its child and starts the time-out.
    void setReply(QNetworkReply *reply);
    QNetworkReply *reply() const { return m_reply; }
    bool isTimeout() const { return m_is_timeout; }

signals:
    void finished();
    void time_out();
    void net_error();

private slots:
    void onTimeout();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

private:
    bool m_is_timeout = false;
    QTimer m_timer;
    QNetworkReply *m_reply = nullptr;
};

} // namespace pendra
