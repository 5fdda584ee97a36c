#pragma once

#include <QObject>
#include <QString>

// Carries the messages of the companion channel onto the GUI thread: the
// channel's signal is connected to sgnlRecvInfo queued.
class IPCReceiver : public QObject
{
    Q_OBJECT
public:
    explicit IPCReceiver(QObject *parent = nullptr);

signals:
    void sgnlRecvInfo(QString info);
};
