#pragma once

#include <QJsonObject>
#include <QString>
#include <QTimer>

// The time-out timer of one school API request: it remembers the request's
// path (as the caller gave it) and its parameters, so that the time-out
// notice can name the request.
class QHttpTimer : public QTimer
{
    Q_OBJECT

public:
    QHttpTimer(const QString &urlPath, const QJsonObject &params, QObject *parent = nullptr);

    QString urlPath() const { return m_urlPath; }
    QJsonObject params() const { return m_params; }

private:
    QString m_urlPath;
    QJsonObject m_params;
};
