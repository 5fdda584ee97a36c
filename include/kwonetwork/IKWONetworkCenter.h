#pragma once

#include <QObject>

class IKWOHttpOperator;
class IKWOResOperator;
class IKWONetworkDecetor;

// The client's one road to the network: each getter creates its operator
// on the first call and returns the same one afterwards.
class IKWONetworkCenter
{
public:
    virtual ~IKWONetworkCenter() = default;
    virtual QObject *getObject() = 0;
    virtual IKWOHttpOperator *getIKWOHttpOperator() = 0;
    virtual IKWOResOperator *getIKWOResOperator() = 0;
    virtual IKWONetworkDecetor *getIKWONetworkDecetor() = 0;
};

Q_DECLARE_INTERFACE(IKWONetworkCenter, "com.kwo.network.IKWONetworkCenter")
