/*
 * Pairs one network reply with a single-shot timer. setReply starts the timer, and the reply's end
 * or an error stops it. A time-out aborts the reply, which leads back through onError and
 * onFinished, so the owner can wait for finished() alone.
 */
#include "dotbook/HttpAPIReply.h"

#include <QDebug>

namespace dotbook {

HttpAPIReply::HttpAPIReply(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &HttpAPIReply::onTimeout);
}

void HttpAPIReply::setReply(QNetworkReply *reply)
{
    // A null reply connects nothing and starts no timer, so no finished() follows from it.
    if (!reply)
        return;
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, &HttpAPIReply::onFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpAPIReply::onError);
    m_reply = reply;
    m_timer.start();
}

void HttpAPIReply::onTimeout()
{
    if (!m_reply)
        return;
    qDebug() << "Dotbook: no answer within" << m_timer.interval() << "ms, request aborted";
    // Aborting finishes the reply, so finished() is emitted from here.
    m_reply->abort();
}

void HttpAPIReply::onFinished()
{
    m_timer.stop();
    emit finished();
}

void HttpAPIReply::onError(QNetworkReply::NetworkError code)
{
    m_timer.stop();
    if (m_reply)
        qDebug() << "Dotbook request error" << code << m_reply->errorString().toUtf8();
}

} // namespace dotbook
