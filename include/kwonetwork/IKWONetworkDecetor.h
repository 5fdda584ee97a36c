#pragma once

#include <QObject>

// Tells whether the internet can be reached. getObject() emits
// sglNetWorkState(bool) after every background probe and
// sglNetWorkStateChanged(bool) when the state changes.
class IKWONetworkDecetor
{
public:
    virtual ~IKWONetworkDecetor() = default;
    virtual QObject *getObject() = 0;
    // Blocks for at most timeout milliseconds.
    virtual bool checkNetwork(int timeout) = 0;
};

Q_DECLARE_INTERFACE(IKWONetworkDecetor, "com.kwo.network.IKWONetworkDecetor")
