#pragma once

#include <QNetworkAccessManager>
#include <QObject>

namespace updater {

// The version check: one POST to the update service per run.
class HttpAPI : public QObject
{
    Q_OBJECT
public:
    static HttpAPI *instance();

    // Largest reply body that is read.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    void checkVersion();
    void setTimeout(int ms) { m_timeout = ms; }
    int timeout() const { return m_timeout; }

    // True for a URL the updater may reach: https, or plain http to this
    // machine (loopback) only.
    static bool isTrustedTransport(const QUrl &url);

signals:
    void signal_api_check_version_finished(bool is_success, int er_code);
    void signal_api_check_version_error();
    void signal_api_check_version_time_out();

public slots:
    void onAPICheckVersion();

private:
    HttpAPI();

    QNetworkAccessManager m_manager;
    int m_timeout = 3000;
};

} // namespace updater
