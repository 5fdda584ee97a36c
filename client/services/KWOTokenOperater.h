#pragma once

#include "services/KWOSchoolApi.h"

#include <QNetworkReply>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Exchanges the stored refresh token for a new access token at the login
// service and puts the new values into the application properties that the
// request headers read ("token", "ptkwozxswin", "refreshToken").
class KWOTokenOperater : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kRefreshPath = KWOSchoolApi::path(KWOSchoolApi::RefreshToken);

    explicit KWOTokenOperater(QObject *parent = nullptr);

    void requestRefreshToken();

    // The refresh endpoint; by default the configured login host + kRefreshPath.
    void setRefreshUrl(const QUrl &url);
    QUrl refreshUrl() const { return m_url; }
    // The manager that sends the next request.
    QNetworkAccessManager *networkManager() const { return m_manager; }

    // The form body for the two tokens, each value percent-encoded.
    static QByteArray formBody(const QString &refreshToken, const QString &token);

signals:
    // A reply carrying a new access token has been stored.
    void signalRefreshTokenFinished();

public slots:
    void slotFinished(QNetworkReply *reply);
    void slotError(QNetworkReply::NetworkError codeError);

private:
    void createManager();

    QNetworkAccessManager *m_manager = nullptr;
    QUrl m_url;
};
