#pragma once

#include <QObject>

class QNetworkAccessManager;

namespace pendra {

// The school API's lesson time check: how far into the lesson the present
// moment is, in ms (negative before the lesson begins). Sent with its own
// network access manager; each reply has its own time-out.
class HttpAPI : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 5000;
    static constexpr int kNoLastPos = -100;

    explicit HttpAPI(QObject *parent = nullptr);

    // Posts one time check with the store's lesson and the application's
    // "cloudHost", "token", "userId" and "deviceId" properties.
    void TimeCheck();
    void setTimeout(const int &ms) { m_timeout = ms; }
    // Forgets the last delivered value (a new lesson), so that its first
    // answer is delivered whatever it is.
    void resetLastPos() { m_last_pos = kNoLastPos; }

signals:
    void signal_api_sync_live_result(int pos);

private slots:
    void onTimeCheckFinished();

private:
    QNetworkAccessManager *m_manager = nullptr;
    int m_timeout = kDefaultTimeoutMs;
    int m_last_pos = kNoLastPos;
};

} // namespace pendra
