#include "network/KWOHttpOperator.h"

#include "network/HttpRequestText.h"
#include "common/LogMask.h"
#include "network/QHttpTimer.h"
#include "common/RetiredNetworkManager.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkConfigurationManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QVariant>

namespace {
const char kBegin[] = "###########BEGIN##############";
const char kEnd[] = "###########END##############";
const char kReplayId[] = "replayId";
// The largest reply body taken in; a longer one is cut off and reported as
// a failed request.
constexpr qint64 kMaxReplyBytes = 16 << 20;
// A request or reply body in the log: at most its first 2 KB.
constexpr int kLoggedBodyBytes = 2048;

QString maskedUrl(const QUrl &url)
{
    return kwo::LogMask::excerpt(url.toString(), kLoggedBodyBytes);
}

QString maskedJson(const QJsonObject &object)
{
    const QString text = QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
    return kwo::LogMask::excerpt(text, kLoggedBodyBytes);
}
} // namespace

KWOHttpOperator::KWOHttpOperator(QObject *parent, const QString &iniPath)
    : QObject(parent)
{
    createManager();
    m_baseHost = NetworkSettings::value(iniPath, QStringLiteral("Host/cloudHost"), QString()).toString();
    if (!m_baseHost.isEmpty() && !m_baseHost.endsWith(QLatin1Char('/')))
        m_baseHost += QLatin1Char('/');
}

KWOHttpOperator::~KWOHttpOperator()
{
    // Pending replies go with their manager and end without a signal.
    delete m_manager;
    m_manager = nullptr;
}

QObject *KWOHttpOperator::getObject()
{
    return this;
}

void KWOHttpOperator::setCommonHeader(QJsonObject header)
{
    m_commonHeader = header;
}

void KWOHttpOperator::setCommonParam(QJsonObject params)
{
    m_commonParam = params;
}

int KWOHttpOperator::post(QJsonObject header, QJsonObject body, QString urlPath, QString host)
{
    const QUrl url(requestUrlText(urlPath, host), QUrl::TolerantMode);
    if (!m_commonParam.isEmpty())
        body = HttpRequestText::merged(body, m_commonParam);
    const bool json = header.value(QStringLiteral("Content-Type")) == QJsonValue(QStringLiteral("application/json"));
    send(json ? Kind::JsonPost : Kind::FormPost, url, header, body, urlPath);
    return m_requestId;
}

int KWOHttpOperator::get(QJsonObject header, QJsonObject params, QString urlPath, QString host)
{
    QString text = requestUrlText(urlPath, host);
    if (!m_commonParam.isEmpty())
        params = HttpRequestText::merged(params, m_commonParam);
    const QByteArray query = HttpRequestText::queryText(params);
    if (!query.isEmpty())
        text += QLatin1Char('?') + QString::fromLatin1(query);
    send(Kind::Get, QUrl(text, QUrl::TolerantMode), header, params, urlPath);
    return m_requestId;
}

void KWOHttpOperator::reservedRequest(QJsonObject, QJsonObject, QString, QString) {}

void KWOHttpOperator::reservedRequest(QJsonObject, QJsonObject, QString, QString, QString) {}

void KWOHttpOperator::setTimeoutMs(int ms)
{
    m_timeoutMs = ms;
}

QString KWOHttpOperator::requestUrlText(const QString &urlPath, const QString &host)
{
    ++m_requestId;
    QString prefix = m_baseHost;
    if (!host.isEmpty()) {
        prefix = host;
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
    }
    return prefix + urlPath;
}

void KWOHttpOperator::applyHeaders(QNetworkRequest &request, const QJsonObject &header) const
{
    // The common headers come last, so a name present in both ends with
    // the common value.
    for (const QJsonObject *source : {&header, &m_commonHeader}) {
        for (auto it = source->begin(); it != source->end(); ++it) {
            const QString value = HttpRequestText::valueText(it.value());
            request.setRawHeader(it.key().toUtf8(), value.toUtf8());
            qDebug().noquote() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] =" << it.key() << ":"
                               << kwo::LogMask::headerValue(it.key(), value);
        }
    }
}

void KWOHttpOperator::send(Kind kind, const QUrl &url, const QJsonObject &header, const QJsonObject &params,
                           const QString &urlPath)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::SynchronousRequestAttribute, false);
    applyHeaders(request, header);

    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (m_manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        resetAfterError();
    QT_WARNING_POP

    qDebug().noquote() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] =" << m_requestId << maskedUrl(url)
                       << maskedJson(params);

    QNetworkReply *reply = nullptr;
    switch (kind) {
    case Kind::Get:
        reply = m_manager->get(request);
        break;
    case Kind::JsonPost: {
        const QString body = QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
        reply = m_manager->post(request, body.trimmed().toUtf8());
        break;
    }
    case Kind::FormPost:
        reply = m_manager->post(request, HttpRequestText::queryText(params));
        break;
    }

    reply->setProperty(kReplayId, m_requestId);
    connect(reply, &QNetworkReply::errorOccurred, this, &KWOHttpOperator::slotError);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxReplyBytes || total > kMaxReplyBytes) {
            qWarning().noquote() << "KWOHttpOperator: reply larger than" << kMaxReplyBytes
                                 << "bytes, cut off:" << maskedUrl(reply->url());
            reply->abort();
        }
    });
    // A replaced manager lives on until this reply has ended and reported.
    kwo::RetiredNetworkManager::track(reply);

    if (kind == Kind::FormPost)
        return;
    auto *timer = new QHttpTimer(urlPath, params, this);
    timer->setProperty(kReplayId, m_requestId);
    connect(timer, &QTimer::timeout, this, &KWOHttpOperator::handlehttptimeOut);
    // A reply that goes away unfinished (its manager was replaced) leaves
    // the table; its timer still reports the time-out and then goes too.
    connect(reply, &QObject::destroyed, this, [this, reply]() {
        QHttpTimer *orphan = m_replyTimers.take(reply);
        if (orphan && !orphan->isActive())
            orphan->deleteLater();
    });
    timer->start(m_timeoutMs);
    m_replyTimers.insert(reply, timer);
}

void KWOHttpOperator::handlehttptimeOut()
{
    auto *timer = qobject_cast<QHttpTimer *>(sender());
    if (!timer)
        return;
    timer->stop();
    // The request's part is done before anyone hears of the time-out: a
    // listener may open a modal box, and an answer that arrives while it is
    // up ends the request and frees this timer. Nothing of the timer is
    // used after the signals.
    const QString urlPath = timer->urlPath();
    const int requestId = timer->property(kReplayId).toInt();
    qDebug().noquote() << "KWOHttpOperator::handlehttptimeOut" << maskedUrl(QUrl(urlPath)) << "   timeout";
    // The request goes on for a while, so that a late answer still arrives;
    // then it is aborted and ends with its error signal, so that a silent
    // server cannot hold the host's connections for ever.
    if (QNetworkReply *reply = m_replyTimers.key(timer, nullptr)) {
        QTimer::singleShot(m_abortAfterTimeOutMs, reply, [reply]() {
            qDebug().noquote() << "KWOHttpOperator: no answer after its time-out, aborted:" << maskedUrl(reply->url());
            reply->abort();
        });
    } else {
        // Only a timer whose reply is gone ends here.
        timer->deleteLater();
    }
    // The owner first: it hears its time-out before any late answer, even
    // when a listener of the broadcast holds the loop.
    QPointer<KWOHttpOperator> self(this);
    emit sglHttpRequestTimedOut(requestId, urlPath);
    if (self)
        emit sglhttptimeout(urlPath);
}

void KWOHttpOperator::slotFinished(QNetworkReply *reply)
{
    qDebug().noquote() << kBegin;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl url = reply->url();
    const QString path = url.path(QUrl::FullyDecoded);
    const QString urlText = url.toString();
    const int requestId = reply->property(kReplayId).toInt();

    if (QHttpTimer *timer = m_replyTimers.take(reply)) {
        timer->stop();
        timer->deleteLater();
    }
    // Goes when control is back in the loop that called this, not in a
    // modal box's loop that a listener opens below.
    reply->deleteLater();
    // A listener may hold the loop (a modal box) while this operator goes.
    QPointer<KWOHttpOperator> self(this);

    if (reply->error() != QNetworkReply::NoError) {
        const QNetworkReply::NetworkError error = reply->error();
        qDebug().noquote() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] =" << requestId
                           << maskedUrl(url) << "error" << error << "status" << status;
        // The manager is replaced before anyone hears of the failure.
        if (error == QNetworkReply::UnknownNetworkError && reply->manager() == m_manager)
            resetAfterError();
        if (status == 0)
            emit sglHttpRequestNetworkError(urlText, error);
        if (self)
            emit sglHttpRequestError(path, status, urlText);
        if (self)
            emit sglHttpRequestFailed(requestId, path, status, urlText);
    } else if (reply->bytesAvailable() > kMaxReplyBytes) {
        qWarning().noquote() << "KWOHttpOperator: reply larger than" << kMaxReplyBytes
                             << "bytes, dropped:" << maskedUrl(url);
        emit sglHttpRequestError(path, status, urlText);
        if (self)
            emit sglHttpRequestFailed(requestId, path, status, urlText);
    } else {
        const QByteArray body = reply->readAll();
        qDebug().noquote() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] =" << requestId
                           << maskedUrl(url) << kwo::LogMask::excerpt(QString::fromUtf8(body), kLoggedBodyBytes);
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            QJsonObject wrapped;
            wrapped.insert(QStringLiteral("data"), QString::fromUtf8(body));
            wrapped.insert(QStringLiteral("message"), QStringLiteral("no json format"));
            wrapped.insert(QStringLiteral("success"), QStringLiteral("true"));
            wrapped.insert(kReplayId, requestId);
            emit sglHttpRequestFinish(path, wrapped, urlText);
        } else if (doc.isNull() || doc.isEmpty() || (doc.isObject() && doc.object().isEmpty())
                   || (doc.isArray() && doc.array().isEmpty())) {
            // Nothing to hand on: the request failed, and only its owner
            // hears so (by its id); the other listeners hear nothing.
            qWarning().noquote() << "KWOHttpOperator: empty reply:" << maskedUrl(url);
            emit sglHttpRequestFailed(requestId, path, status, urlText);
        } else {
            QJsonObject object = QJsonObject::fromVariantMap(doc.toVariant().toMap());
            object.insert(kReplayId, requestId);
            emit sglHttpRequestFinish(path, object, urlText);
        }
    }
    qDebug().noquote() << kEnd;
}

void KWOHttpOperator::slotError(QNetworkReply::NetworkError code)
{
    // Only the current manager is replaced: an error of a reply that still
    // runs on an earlier one says nothing about it.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (code == QNetworkReply::UnknownNetworkError && (!reply || reply->manager() == m_manager))
        resetAfterError();
}

void KWOHttpOperator::createManager()
{
    m_manager = new QNetworkAccessManager(this);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QNetworkConfigurationManager configurations;
    m_manager->setConfiguration(configurations.defaultConfiguration());
    QT_WARNING_POP
    connect(m_manager, &QNetworkAccessManager::finished, this, &KWOHttpOperator::slotFinished);
}

void KWOHttpOperator::resetAfterError()
{
    qDebug().noquote() << kBegin;
    // The replaced manager keeps its requests in flight: each still ends with
    // its answer, error or time-out signal, and the manager goes after the
    // last one.
    kwo::RetiredNetworkManager::retire(m_manager);
    createManager();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    m_manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    QT_WARNING_POP
    qDebug().noquote() << kEnd;
}
