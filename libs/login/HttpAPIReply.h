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
    // The largest reply body taken in: a passport reply is a few hundred
    // bytes. A longer one is cut off while it downloads.
    static constexpr qint64 kMaxReplyBytes = 1 << 20;

    explicit HttpAPIReply(QObject *parent = nullptr);

    void setReply(QNetworkReply *reply);
    QNetworkReply *networkReply() const { return reply; }

    void setTimeoutInterval(int ms) { timer.setInterval(ms); }
    bool timedOut() const { return m_timedOut; }
    // True once the reply reported a network error or timed out: its empty
    // end has then been reported already.
    bool failed() const { return m_failed; }
    // True once the reply was cut off for its size; it then ends with the
    // cancellation error.
    bool tooLarge() const { return m_tooLarge; }

signals:
    void finished();
    void signal_error(QString err_str, int code);
    void signal_time_out();

private slots:
    void onTimeout();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);
    void onDownloadProgress(qint64 received, qint64 total);

private:
    bool m_timedOut = false;
    bool m_failed = false;
    bool m_tooLarge = false;
    QTimer timer;
    QNetworkReply *reply = nullptr;
};

} // namespace kwologin
