/*
 * Guards one network reply with a time-out and a size limit. setReply takes the reply over and
 * starts the timer; an error or the end of the reply stops it. Both guards set their flags before
 * they abort, because aborting a running reply runs onError and onFinished before abort returns.
 */
#include "login/HttpAPIReply.h"

#include <QDebug>

namespace kwologin {

HttpAPIReply::HttpAPIReply(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setInterval(kDefaultTimeoutMs);
    connect(&timer, &QTimer::timeout, this, &HttpAPIReply::onTimeout);
}

void HttpAPIReply::setReply(QNetworkReply *networkReply)
{
    networkReply->setParent(this);
    connect(networkReply, &QNetworkReply::finished, this, &HttpAPIReply::onFinished);
    connect(networkReply, &QNetworkReply::errorOccurred, this, &HttpAPIReply::onError);
    connect(networkReply, &QNetworkReply::downloadProgress, this, &HttpAPIReply::onDownloadProgress);
    reply = networkReply;
    timer.start();
}

void HttpAPIReply::onFinished()
{
    timer.stop();
    emit finished();
}

void HttpAPIReply::onError(QNetworkReply::NetworkError code)
{
    timer.stop();
    m_failed = true;
    const QString message = reply ? reply->errorString() : QString();
    qDebug() << message.toUtf8();
    emit signal_error(message, code);
}

void HttpAPIReply::onDownloadProgress(qint64 received, qint64 total)
{
    // The total is -1 while the length is unknown, so the bytes received are checked too. The flag
    // keeps further progress signals from reporting the cut twice.
    if (m_tooLarge || (received <= kMaxReplyBytes && total <= kMaxReplyBytes))
        return;
    m_tooLarge = true;
    qWarning() << "passport reply larger than" << kMaxReplyBytes << "bytes, cut off";
    reply->abort();
    // A reply that had already arrived whole is not aborted and reports no
    // error: the cut is reported here all the same.
    if (!m_failed)
        onError(QNetworkReply::OperationCanceledError);
}

void HttpAPIReply::onTimeout()
{
    m_timedOut = true;
    m_failed = true;
    emit signal_time_out();
    if (!reply)
        return;
    QNetworkReply *r = reply;
    r->abort();
    // With the reply as context, the delayed deletion is dropped if the watchdog has deleted its
    // child first.
    QTimer::singleShot(20, r, &QObject::deleteLater);
}

} // namespace kwologin
