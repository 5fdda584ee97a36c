/*
 * Sets a single-shot timer beside one network reply and lets whichever ends first decide what is
 * signalled.
 */
#include "pendra/HttpAPIReply.h"

namespace pendra {

HttpAPIReply::HttpAPIReply(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &HttpAPIReply::onTimeout);
}

void HttpAPIReply::setReply(QNetworkReply *reply)
{
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, &HttpAPIReply::onFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpAPIReply::onError);
    m_reply = reply;
    m_timer.start();
}

void HttpAPIReply::onTimeout()
{
    // Set before abort(), which emits the reply's error and finished signals at once; onError and
    // onFinished then see the flag and stay silent.
    m_is_timeout = true;
    if (m_reply)
        m_reply->abort();
    emit time_out();
    // The reply, then its watchdog, go once the abort's own signals are through.
    if (m_reply)
        QTimer::singleShot(20, m_reply, &QObject::deleteLater);
    QTimer::singleShot(20, this, &QObject::deleteLater);
}

void HttpAPIReply::onFinished()
{
    m_timer.stop();
    if (!m_is_timeout)
        emit finished();
}

void HttpAPIReply::onError(QNetworkReply::NetworkError)
{
    // QNetworkReply emits finished after an error too, so a failed request gives net_error and
    // then finished.
    m_timer.stop();
    if (!m_is_timeout)
        emit net_error();
}

} // namespace pendra
