/*
 * Posts the two stored tokens as a form and writes the answer back into the application
 * properties. requestRefreshToken() sends, the manager's finished signal leads to slotFinished(),
 * and signalRefreshTokenFinished() follows only once a new token is stored. A failed exchange
 * emits nothing, so a caller must not wait for the signal alone.
 */
#include "services/KWOTokenOperater.h"

#include "services/KWOServiceSettings.h"
#include "common/AppPropertyKeys.h"
#include "common/LogMask.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

// The host is read once, here; later changes need setRefreshUrl().
KWOTokenOperater::KWOTokenOperater(QObject *parent)
    : QObject(parent)
    , m_url(KWOServiceSettings::refreshTokenHost() + QLatin1String(kRefreshPath))
{
    createManager();
}

// Also called by slotError(), so a pointer taken from networkManager() may not outlive an error.
void KWOTokenOperater::createManager()
{
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &KWOTokenOperater::slotFinished);
}

void KWOTokenOperater::setRefreshUrl(const QUrl &url)
{
    m_url = url;
}

// As an example, the token "a+b=" is sent as "a%2Bb%3D"; a bare "+" would be decoded as a space.
QByteArray KWOTokenOperater::formBody(const QString &refreshToken, const QString &token)
{
    // Tokens may hold "+", "/", "=" or "&", which a form body must not carry as they are.
    return QByteArrayLiteral("refreshToken=") + QUrl::toPercentEncoding(refreshToken) + QByteArrayLiteral("&token=")
           + QUrl::toPercentEncoding(token);
}

void KWOTokenOperater::requestRefreshToken()
{
    const QByteArray body = formBody(qApp->property(kwo::appkey::RefreshToken).toString(),
                                     qApp->property(kwo::appkey::Token).toString());
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    qDebug() << "KWOTokenOperater::requestRefreshToken" << m_url.toString();
    QNetworkReply *reply = m_manager->post(request, body);
    connect(reply, &QNetworkReply::errorOccurred, this, &KWOTokenOperater::slotError);
    connect(m_manager, &QObject::destroyed, reply, &QObject::deleteLater);
}

void KWOTokenOperater::slotFinished(QNetworkReply *reply)
{
    // The receiver of finished has to release the reply; deleteLater() keeps it usable until this
    // slot is done.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "KWOTokenOperater::slotFinished"
                 << "error" << reply->error();
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
    // Text that is not JSON, and an empty object or array, leave the tokens untouched.
    if (error.error != QJsonParseError::NoError || doc.isNull() || doc.isEmpty())
        return;
    // The new access token arrives as "ptoken".
    const QJsonObject body = doc.object().value(QStringLiteral("body")).toObject();
    const QString token = body.value(QStringLiteral("ptoken")).toString();
    qDebug() << "KWOTokenOperater::slotFinished" << kwo::LogMask::mask(doc.object());

    // An answer without a new access token (an error answer) keeps the
    // session as it is: wiping the tokens would log the student out.
    if (token.isEmpty()) {
        qDebug() << "KWOTokenOperater::slotFinished"
                 << "no new token, session kept";
        return;
    }
    // Both properties take the same token and have to change together.
    qApp->setProperty(kwo::appkey::Token, token);
    qApp->setProperty(kwo::appkey::Ptkwozxswin, token);
    // An answer may bring no new refresh token; the old one then stays for the next exchange.
    const QString refreshToken = body.value(QStringLiteral("refreshToken")).toString();
    if (!refreshToken.isEmpty())
        qApp->setProperty(kwo::appkey::RefreshToken, refreshToken);
    emit signalRefreshTokenFinished();
}

void KWOTokenOperater::slotError(QNetworkReply::NetworkError codeError)
{
    // Other errors are left to slotFinished(), which logs them and keeps the manager.
    if (codeError != QNetworkReply::UnknownNetworkError)
        return;
    // A broken manager is replaced; its pending replies go with it.
    disconnect(m_manager, &QNetworkAccessManager::finished, this, &KWOTokenOperater::slotFinished);
    // Deletion is deferred because a reply of this manager is still emitting the error that led
    // here.
    m_manager->deleteLater();
    createManager();
}
