#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace qcefview {

// The object that a page's QCefClient and QCefQuery talk to over the web
// channel. Calls from the page arrive as the first two signals; answers and
// events go to the page through the last two.
class CefBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void invokeMethod(const QString &method, const QVariantList &arguments);
    Q_INVOKABLE void query(const QString &request, double queryId);

signals:
    void invokeMethodRequested(const QString &method, const QVariantList &arguments);
    void queryRequested(const QString &request, qint64 queryId);

    // Received by the page script.
    void queryResponse(double queryId, bool success, const QString &response, int errorCode);
    void eventBroadcast(const QString &name, const QVariantMap &properties);
};

} // namespace qcefview
