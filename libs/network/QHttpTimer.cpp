/*
 * Stores one request's path and parameters beside its time-out timer.
 */
#include "network/QHttpTimer.h"

QHttpTimer::QHttpTimer(const QString &urlPath, const QJsonObject &params, QObject *parent)
    : QTimer(parent)
    , m_urlPath(urlPath)
    , m_params(params)
{
}
