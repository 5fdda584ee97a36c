#include "kwonetwork/KWONetworkCenter.h"

#include "network/KWOHttpOperator.h"
#include "network/KWONetworkDecetor.h"
#include "network/KWOResOperator.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

KWONetworkCenter::KWONetworkCenter(QObject *parent)
    : QObject(parent)
{
}

KWONetworkCenter::~KWONetworkCenter() = default;

IKWONetworkCenter *KWONetworkCenter::getInstance(QObject *parent)
{
    static QMutex mutex;
    static QPointer<KWONetworkCenter> instance;
    QMutexLocker locker(&mutex);
    // Later callers' parents are ignored. Should the first parent have been
    // destroyed (and the centre with it), a new centre is made rather than
    // handing out a dangling pointer.
    if (!instance)
        instance = new KWONetworkCenter(parent);
    return instance.data();
}

QObject *KWONetworkCenter::getObject()
{
    return this;
}

IKWOHttpOperator *KWONetworkCenter::getIKWOHttpOperator()
{
    if (!m_httpOperator)
        m_httpOperator = new KWOHttpOperator(this);
    return m_httpOperator;
}

IKWOResOperator *KWONetworkCenter::getIKWOResOperator()
{
    if (!m_resOperator)
        m_resOperator = new KWOResOperator(this);
    return m_resOperator;
}

IKWONetworkDecetor *KWONetworkCenter::getIKWONetworkDecetor()
{
    if (!m_decetor)
        m_decetor = new KWONetworkDecetor(this);
    return m_decetor;
}
