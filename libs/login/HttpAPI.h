#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace kwologin {

class HttpAPIReply;

// The student login's passport client: the login itself (password or SMS
// code) and the request for an SMS code. One object per library.
class HttpAPI : public QObject
{
    Q_OBJECT
public:
    static HttpAPI *instance();

    // Sends the login built from Param::loginParam.
    void requestLogin();
    void requestVerificationCode(const QString &phone);
    // One POST with a watchdog attached; the caller connects its signals.
    HttpAPIReply *post(const QNetworkRequest &request, const QByteArray &body);

    // The digits that follow the first "ryId" in the raw reply that has any.
    static QString extractRyId(const QByteArray &data);

    // Watchdog of the requests sent from now on (15000 ms by default).
    void setReplyTimeout(int ms) { replyTimeout = ms; }
    int replyTimeoutMs() const { return replyTimeout; }
    // The manager that takes the next request.
    QNetworkAccessManager *networkManager() const { return manager; }

signals:
    void signal_api_login_result(QJsonObject result);
    void signal_api_login_result_error(int err_code);
    void signal_api_verification_code_result(bool is_success, int error_code);
    void signal_api_loginMultiErrorMsg(QString loginMultiErrorMsg);

public slots:
    void onAPILogin();
    void onAPILoginError(QString err_str, int err_code);
    void onAPIVerificationCode();

private:
    HttpAPI();

    QNetworkAccessManager *manager = nullptr;
    int replyTimeout = 15000;
};

} // namespace kwologin
