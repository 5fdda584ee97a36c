#pragma once

#include <QJsonObject>
#include <QObject>
#include <functional>

// Receives the resource operator's end of a download the way the client
// does (string connects): the callback gets true for a finished file, false
// for a failure or a pause.
class DownloadReplies : public QObject
{
    Q_OBJECT

public:
    explicit DownloadReplies(QObject *operatorObject, std::function<void(bool)> onEnd)
        : m_onEnd(std::move(onEnd))
    {
        connect(operatorObject, SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
                SLOT(slotDownloadFinished(bool, QJsonObject)));
        connect(operatorObject, SIGNAL(signalDownloadPasued(QJsonObject)), this, SLOT(slotDownloadPaused(QJsonObject)));
    }

private slots:
    void slotDownloadFinished(bool succeed, QJsonObject) { m_onEnd(succeed); }
    void slotDownloadPaused(QJsonObject) { m_onEnd(false); }

private:
    std::function<void(bool)> m_onEnd;
};
