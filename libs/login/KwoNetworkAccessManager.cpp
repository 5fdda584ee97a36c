/*
 * Posts JSON and turns each outcome into one of two signals, keyed by the URL path. post() starts
 * the request and its timer and links them through properties; onFinished() and onTimeout() each
 * undo that link and dispose of both objects. A reply marked as timed out is not reported again.
 */
#include "login/KwoNetworkAccessManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

Q_DECLARE_METATYPE(QNetworkReply *)
Q_DECLARE_METATYPE(QTimer *)

namespace {
const char kReplyProperty[] = "reply";
const char kTimerProperty[] = "timer";
const char kTimedOutProperty[] = "timedOut";
} // namespace

KwoNetworkAccessManager::KwoNetworkAccessManager(QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
    qRegisterMetaType<QNetworkReply *>();
    qRegisterMetaType<QTimer *>();
    connect(manager, &QNetworkAccessManager::finished, this, &KwoNetworkAccessManager::onFinished);
}

KwoNetworkAccessManager::~KwoNetworkAccessManager()
{
    qDebug() << "KwoNetworkAccessManager::~KwoNetworkAccessManager";
}

void KwoNetworkAccessManager::post(const QString &host, const QString &api, const QJsonObject &headers,
                                   const QJsonObject &body)
{
    // Exactly one slash joins the two parts, whichever side brings it: "host/" with "api" and
    // "host" with "/api" both give "host/api".
    QString base = host;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString path = api;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));

    QNetworkRequest request(QUrl(base + path, QUrl::TolerantMode));
    // Only string values survive: toString() turns a number or a bool into an empty header value.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());

    const QByteArray data = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)).trimmed().toUtf8();
    QNetworkReply *reply = manager->post(request, data);

    // The manager owns the timer until one of the two slots deletes it. Nothing returns to the
    // event loop before both properties are set, so neither slot can run with a half-made link.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &KwoNetworkAccessManager::onTimeout);
    timer->start(m_timeoutMs);
    timer->setProperty(kReplyProperty, QVariant::fromValue(reply));
    reply->setProperty(kTimerProperty, QVariant::fromValue(timer));
}

void KwoNetworkAccessManager::onFinished(QNetworkReply *reply)
{
    if (reply->property(kTimedOutProperty).toBool()) {
        // Already reported as a time-out; the late end is dropped.
        reply->deleteLater();
        return;
    }
    const QString api = reply->url().path(QUrl::FullyDecoded);
    if (reply->error() != QNetworkReply::NoError) {
        emit sgnlHttpError(api, reply->error());
    } else {
        QJsonParseError parseError;
        // A body that is not a JSON object is still reported as a reply, with an empty result; the
        // receiver must treat missing keys as failure.
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
        QJsonObject result;
        if (parseError.error == QJsonParseError::NoError && doc.isObject())
            result = doc.object();
        emit sgnlHttpReply(api, result);
    }

    auto *timer = reply->property(kTimerProperty).value<QTimer *>();
    if (timer) {
        qDebug() << "KwoNetworkAccessManager::onFinished"
                 << "stop timer.";
        timer->stop();
        delete timer;
    }
    reply->setProperty(kTimerProperty, QVariant());
    reply->deleteLater();
}

void KwoNetworkAccessManager::onTimeout()
{
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer)
        return;
    auto *reply = timer->property(kReplyProperty).value<QNetworkReply *>();
    timer->setProperty(kReplyProperty, QVariant());
    if (reply) {
        qDebug() << "KwoNetworkAccessManager::onTimeout"
                 << "delete reply.";
        // The reply is about to go: it must neither report a second outcome
        // nor point at the timer that is being deleted.
        reply->setProperty(kTimerProperty, QVariant());
        reply->setProperty(kTimedOutProperty, true);
        // The time-out shares the int argument with the QNetworkReply error codes that
        // onFinished() sends.
        emit sgnlHttpError(reply->url().path(QUrl::FullyDecoded), 4);
        reply->deleteLater();
    }
    timer->deleteLater();
}
