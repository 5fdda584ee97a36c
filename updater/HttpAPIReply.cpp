/*
 * Puts a time limit on one network reply and reduces its signals to a single outcome. setReply()
 * takes the reply over and starts the timer; whichever of finish, error or time-out comes first
 * sets a flag that silences the others.
 */
#include "updater/HttpAPIReply.h"

#include <QDebug>

namespace updater {

HttpAPIReply::HttpAPIReply(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &HttpAPIReply::onTimeout);
}

void HttpAPIReply::setReply(QNetworkReply *reply)
{
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, &HttpAPIReply::onFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpAPIReply::onError);
    m_reply = reply;
    // The interval set by now is the one that counts for this reply.
    m_timer.start();
}

void HttpAPIReply::onFinished()
{
    m_timer.stop();
    // A failed request has been reported through net_error already: one
    // failure gives one report.
    if (m_timedOut || m_reported)
        return;
    m_reported = true;
    emit finished();
}

void HttpAPIReply::onError(QNetworkReply::NetworkError)
{
    m_timer.stop();
    qDebug().noquote() << QStringLiteral("Network Error.Dsc:%1").arg(m_reply ? m_reply->errorString() : QString());
    if (m_timedOut || m_reported)
        return;
    // Qt sends finished after an error as well; this flag keeps onFinished() from reporting it.
    m_reported = true;
    emit net_error();
}

void HttpAPIReply::onTimeout()
{
    // Set before abort(), which raises the reply's error and finished signals at once; both slots
    // then stay silent.
    m_timedOut = true;
    if (m_reply)
        m_reply->abort();
    emit time_out();
    qDebug().noquote() << "Network Time Out.";
    if (m_reply)
        QTimer::singleShot(20, m_reply, &QObject::deleteLater);
}

} // namespace updater
