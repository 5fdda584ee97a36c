#pragma once

#include "kwonetwork/IKWOHttpOperator.h"
#include "kwonetwork/IKWONetworkCenter.h"
#include "kwonetwork/IKWONetworkDecetor.h"
#include "kwonetwork/IKWOResOperator.h"
#include "kwonetwork/kwonetwork_global.h"

#include <QObject>

// The network centre singleton; the only class the library exports.
class KWONETWORK_EXPORT KWONetworkCenter : public QObject, public IKWONetworkCenter
{
    Q_OBJECT
    Q_INTERFACES(IKWONetworkCenter)

public:
    explicit KWONetworkCenter(QObject *parent = nullptr);
    ~KWONetworkCenter() override;

    // Creates the centre on the first call, with that call's parent; later
    // calls return the same centre whatever parent they give. Once that
    // parent has destroyed the centre, the next call creates a new one.
    static IKWONetworkCenter *getInstance(QObject *parent = nullptr);

    QObject *getObject() override;
    IKWOHttpOperator *getIKWOHttpOperator() override;
    IKWOResOperator *getIKWOResOperator() override;
    IKWONetworkDecetor *getIKWONetworkDecetor() override;

private:
    IKWOHttpOperator *m_httpOperator = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    IKWONetworkDecetor *m_decetor = nullptr;
};
