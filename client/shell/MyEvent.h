#pragma once

#include <QEvent>
#include <QString>

// A record of the local IPC hub handed to the hub's target object. The
// event type is the event number of the record (10002, 10108, 10600, ...).
class MyEvent : public QEvent
{
public:
    MyEvent(int fromModule, const QString &text1, const QString &text2, int eventNumber);

    QString text1;
    QString text2;
    int fromModule = 0; // 0 when the event carries no module number
};
