/*
 * Asks the update service for the current version and turns its answer into one of three signals:
 * finished with a code, error or time-out. checkVersion() builds the URL, posts an empty body and
 * hands the reply to an HttpAPIReply, which owns it from then on and runs the clock. When that
 * watcher reports finished, onAPICheckVersion() parses the JSON and fills the shared VersionInfo
 * before it signals success. Each ending schedules the watcher for deletion, and its reply goes
 * with it.
 */
#include "updater/HttpAPI.h"

#include "updater/HttpAPIReply.h"
#include "updater/TlsSettings.h"
#include "updater/UpdaterConfig.h"
#include "updater/VersionInfo.h"

#include "common/LogMask.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace updater {

HttpAPI *HttpAPI::instance()
{
    static HttpAPI *api = new HttpAPI; // lives until the program ends
    return api;
}

HttpAPI::HttpAPI() = default;

bool HttpAPI::isTrustedTransport(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

void HttpAPI::checkVersion()
{
    const UpdaterConfig &config = UpdaterConfig::instance();
    const QString version =
        QStringLiteral("%1.%2.%3").arg(config.versionMajor).arg(config.versionMinor).arg(config.versionPatch);
    const QUrl url(QStringLiteral("%1?appId=%2&platformId=%3&version=%4")
                       .arg(config.checkVersionUrl)
                       .arg(config.appId)
                       .arg(config.platformId)
                       .arg(version));
    // Each check gets its own watcher, so the flags and the timer of one check do not touch
    // another's.
    auto *watch = new HttpAPIReply(this);
    watch->setInterval(m_timeout);
    connect(watch, &HttpAPIReply::finished, this, &HttpAPI::onAPICheckVersion);
    connect(watch, &HttpAPIReply::time_out, this, [this, watch] {
        watch->deleteLater();
        emit signal_api_check_version_time_out();
    });
    connect(watch, &HttpAPIReply::net_error, this, [this, watch] {
        watch->deleteLater();
        emit signal_api_check_version_error();
    });
    if (!isTrustedTransport(url)) {
        qWarning().noquote() << "version check refused: plain http to" << url.host();
        // Sent from the event loop, so that the caller hears of the refusal after checkVersion()
        // has returned, as with a real network error. The watcher has no reply here and its timer
        // never starts.
        QTimer::singleShot(0, watch, &HttpAPIReply::net_error);
        return;
    }
    qDebug().noquote() << "check version:" << kwo::LogMask::maskText(url.toString());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A redirect is not followed: its 3xx reply arrives as an ordinary finished one, and
    // onAPICheckVersion() turns it down by its status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    TlsSettings::apply(request, config.caFile);
    QNetworkReply *reply = m_manager.post(request, QByteArray());
    // Counts the bytes as they come, so a reply without a Content-Length is bounded too. The abort
    // raises the reply's error signal, and the check ends as signal_api_check_version_error.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxReplyBytes)
            reply->abort();
    });
    // Must come after the interval and the connections above, because it starts the timer.
    watch->setReply(reply);
}

void HttpAPI::onAPICheckVersion()
{
    // The watcher is found through sender(), so this slot works only when a signal of an
    // HttpAPIReply calls it; a direct call does nothing.
    auto *watch = qobject_cast<HttpAPIReply *>(sender());
    if (!watch || !watch->reply())
        return;
    // Deletion waits for the event loop, so the watcher and its reply stay usable for the rest of
    // this method.
    watch->deleteLater();
    const QByteArray data = watch->reply()->readAll();
    qDebug().noquote() << QStringLiteral("APIReply CheckVersion Data:%1")
                              .arg(kwo::LogMask::maskText(QString::fromLatin1(data.left(4096))));
    const int status = watch->reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Code 1 stands for an empty body or a redirect, 2 for a body that is not a JSON object, and 3
    // for an answer whose status is not 1.
    if (data.isEmpty() || (status >= 300 && status < 400)) {
        qDebug().noquote() << "APIReply CheckVersion Data is empty";
        emit signal_api_check_version_finished(false, 1);
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug().noquote() << "APIReply CheckVersion json error";
        emit signal_api_check_version_finished(false, 2);
        return;
    }
    const QJsonObject root = doc.object();
    // A missing status, or one that is not a number, reads as 0 and so ends in code 3.
    if (root.value(QLatin1String("status")).toInt(0) == 1) {
        // Filled before the signal, so that its receivers find the new version data in place.
        VersionInfo::instance().read(root.value(QLatin1String("body")).toObject(), UpdaterConfig::instance().ExeName);
        emit signal_api_check_version_finished(true, 0);
        return;
    }
    qDebug().noquote() << QStringLiteral("APIReply CheckVersion error,errorCode:%1,errorMessage:%2")
                              .arg(root.value(QLatin1String("errorCode")).toInt(0))
                              .arg(root.value(QLatin1String("errorMessage")).toString());
    emit signal_api_check_version_finished(false, 3);
}

} // namespace updater
