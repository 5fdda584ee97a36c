#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

// Receives the school API operator's answers the way the client's windows
// do (string connects to slots of the same parameters) and hands each one
// to a callback: true for a finish, false for an error or a time-out.
class OperatorReplies : public QObject
{
    Q_OBJECT

public:
    explicit OperatorReplies(QObject *operatorObject, std::function<void(bool)> onReply)
        : m_onReply(std::move(onReply))
    {
        connect(operatorObject, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
                SLOT(slotRequestReturn(QString, QJsonObject, QString)));
        connect(operatorObject, SIGNAL(sglHttpRequestError(QString, int, QString)), this,
                SLOT(slotRequestError(QString, int, QString)));
        connect(operatorObject, SIGNAL(sglhttptimeout(QString)), this, SLOT(slotTimeout(QString)));
    }

private slots:
    void slotRequestReturn(QString, QJsonObject object, QString)
    {
        m_onReply(object.value(QStringLiteral("success")).toBool());
    }
    void slotRequestError(QString, int, QString) { m_onReply(false); }
    void slotTimeout(QString) { m_onReply(false); }

private:
    std::function<void(bool)> m_onReply;
};
