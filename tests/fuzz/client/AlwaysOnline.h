#pragma once

#include <kwonetwork/IKWONetworkDecetor.h>

#include <QObject>

// The on-line detector of a fuzz target: always on line, never changes.
class AlwaysOnline : public QObject, public IKWONetworkDecetor
{
    Q_OBJECT
    Q_INTERFACES(IKWONetworkDecetor)
public:
    QObject *getObject() override { return this; }
    bool checkNetwork(int) override { return true; }

signals:
    void sglNetWorkState(bool state);
};
