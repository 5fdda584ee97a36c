/*
 * Connects a card's slots to the signals of an HTTP operator and posts the card's requests through
 * it. All connecting and disconnecting runs through link, which works from the remembered slot
 * names, so a change of operator or of slots is always an unlink with the old values followed by a
 * link with the new ones. The slot names are kept as plain pointers and must outlive this object,
 * as the literals from SLOT() do.
 */
#include "interactions/CardHttpLink.h"

#include "services/KWOSchoolApiHeader.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QObject>

CardHttpLink::CardHttpLink(QObject *receiver, const char *timeoutSlot)
    : m_receiver(receiver)
    , m_timeoutSlot(timeoutSlot ? timeoutSlot : SLOT(slotHttpTimeOut(QString)))
{
    setOperator(KWONetworkCenter::getInstance()->getIKWOHttpOperator());
}

void CardHttpLink::setOperator(IKWOHttpOperator *httpOperator)
{
    // Unlinks while m_object still points to the old operator; after the assignment its
    // connections could no longer be found.
    link(false, true);
    m_operator = httpOperator;
    m_object = httpOperator ? httpOperator->getObject() : nullptr;
    link(true, true);
}

IKWOHttpOperator *CardHttpLink::httpOperator() const
{
    // m_object turns null when the operator's object is destroyed, so the raw m_operator is not
    // handed out after that.
    return m_object ? m_operator : nullptr;
}

int CardHttpLink::post(const QJsonObject &body, const QString &path)
{
    IKWOHttpOperator *current = httpOperator();
    return current ? current->post(KWOSchoolApiHeader::make(), body, path, QString()) : -1;
}

void CardHttpLink::dropRepliesAndErrors()
{
    link(false, false);
}

// Linking anew also brings back the finish and error signals, so a dropRepliesAndErrors meant to
// last has to come after this call, and likewise after setOperator.
void CardHttpLink::linkFailuresById(const char *failedSlot, const char *timedOutSlot)
{
    link(false, true);
    m_failedSlot = failedSlot;
    m_timedOutSlot = timedOutSlot;
    link(true, true);
}

bool CardHttpLink::isKickOffCode(const QString &errorCode)
{
    return errorCode == QLatin1String("1003") || errorCode == QLatin1String("1006");
}

void CardHttpLink::link(bool on, bool timeoutToo)
{
    QObject *object = m_object;
    // With no operator nothing is linked, but the slot names stay stored and take effect at the
    // next setOperator.
    if (!object)
        return;
    if (on) {
        // UniqueConnection keeps a repeated link from calling a slot twice for one signal.
        QObject::connect(object, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), m_receiver,
                         SLOT(slotRequestReturn(QString, QJsonObject, QString)), Qt::UniqueConnection);
        QObject::connect(object, SIGNAL(sglHttpRequestError(QString, int, QString)), m_receiver,
                         SLOT(slotHttpRequestError(QString, int, QString)), Qt::UniqueConnection);
        QObject::connect(object, SIGNAL(sglhttptimeout(QString)), m_receiver, m_timeoutSlot, Qt::UniqueConnection);
        if (m_failedSlot)
            QObject::connect(object, SIGNAL(sglHttpRequestFailed(int, QString, int, QString)), m_receiver, m_failedSlot,
                             Qt::UniqueConnection);
        if (m_timedOutSlot)
            QObject::connect(object, SIGNAL(sglHttpRequestTimedOut(int, QString)), m_receiver, m_timedOutSlot,
                             Qt::UniqueConnection);
        return;
    }
    QObject::disconnect(object, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), m_receiver,
                        SLOT(slotRequestReturn(QString, QJsonObject, QString)));
    QObject::disconnect(object, SIGNAL(sglHttpRequestError(QString, int, QString)), m_receiver,
                        SLOT(slotHttpRequestError(QString, int, QString)));
    if (!timeoutToo)
        return;
    QObject::disconnect(object, SIGNAL(sglhttptimeout(QString)), m_receiver, m_timeoutSlot);
    if (m_failedSlot)
        QObject::disconnect(object, SIGNAL(sglHttpRequestFailed(int, QString, int, QString)), m_receiver, m_failedSlot);
    if (m_timedOutSlot)
        QObject::disconnect(object, SIGNAL(sglHttpRequestTimedOut(int, QString)), m_receiver, m_timedOutSlot);
}
