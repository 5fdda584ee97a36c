#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

namespace kwologin {

// Watches one passport reply: reports its end, its network error, or the
// time-out after which the reply is aborted.
class HttpAPIReply : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 15000;

    explicit HttpAPIReply(QObject *parent = nullptr);

    void setReply(QNetworkReply *reply);
    QNetworkReply *networkReply() const { return reply; }

    void setTimeoutInterval(int ms) { timer.setInterval(ms); }
    bool timedOut() const { return m_timedOut; }
    // True once the reply reported a network error or timed out: its empty
    // end has then been reported already.
    bool failed() const { return m_failed; }

signals:
    void finished();
    void signal_error(QString err_str, int code);
    void signal_time_out();

private slots:
    void onTimeout();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

private:
    bool m_timedOut = false;
    bool m_failed = false;
    QTimer timer;
    QNetworkReply *reply = nullptr;
};

} // namespace kwologin
