#pragma once

#include "dotbook/DotRecord.h"
#include "dotbook/ETPublicParam.h"
#include "dotbook/Whitelist.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace dotbook {

// The store of one channel: public parameters, queued dots (normal channel)
// or queued JSON events (fast channel), and the whitelist of dot ids.
// Normal dots alternate between two lists: one receives new dots while the
// uploader drains the other.
class DataModel : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kProductCode = "tBnqRu";
    // At most this many dots wait in the receiving list after failed
    // batches were put back; the oldest go first beyond it.
    static constexpr int kDefaultRequeueLimit = 5000;
    // At most this many fast events wait; the oldest go first beyond it.
    static constexpr int kDefaultEventLimit = 2000;

    // Reads the whitelist from whitelistPath (default: et.json beside the
    // program).
    explicit DataModel(const QString &whitelistPath = QString());

    bool addDot(const QString &id, const QString &data);
    bool addEvent(const QJsonObject &event);
    // Stores the parameters, then replaces u2 with the device id (runs the
    // device-id command).
    void setPublicParam(const ETPublicParam &param);
    void setFastParams(const QString &appId, const QString &businessId, const QJsonObject &common);
    void setRole(qint32 role) { m_role = role; }
    void setClassId(const QString &classId) { m_classId = classId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    void setDeviceIdWait(int ms) { m_deviceIdWaitMs = ms; }

    QString appId() const { return m_appId; }
    QString businessId() const { return m_businessId; }
    QJsonObject common() const { return m_common; }
    QString userId() const { return m_userId; }
    qint32 role() const { return m_role; }
    QString classId() const { return m_classId; }
    ETPublicParam publicParam() const { return m_param; }
    QList<QJsonObject> events() const { return m_events; }
    bool eventsEmpty() const { return m_events.isEmpty(); }
    bool drainEmpty() const { return drainList().isEmpty(); }
    int receivingCount() const { return receivingList().size(); }
    const Whitelist &whitelist() const { return m_whitelist; }

    void swapLists() { m_selector = !m_selector; }
    // Takes the first dot of the list being drained; ok false when empty.
    DotRecord takeFirstDot(bool *ok);
    void removeFirstEvents(int n);
    // Puts the dots of a failed batch back in front of the receiving list,
    // so that the next attempt sends them first, in their order.
    void putBackDots(const QList<DotRecord> &dots);
    void setRequeueLimit(int limit) { m_requeueLimit = limit; }
    void setEventLimit(int limit) { m_eventLimit = qMax(1, limit); }
    // Fast events dropped from the front of the queue so far (queue full or
    // rejected too often), so that an uploader can tell how many of the
    // events it sent are still queued.
    quint64 droppedEventCount() const { return m_droppedEvents; }
    // Drops the first event for good (the collector keeps rejecting it).
    void dropFirstEvent();

private:
    QList<DotRecord> &receivingList() { return m_selector ? m_listA : m_listB; }
    const QList<DotRecord> &receivingList() const { return m_selector ? m_listA : m_listB; }
    QList<DotRecord> &drainList() { return m_selector ? m_listB : m_listA; }
    const QList<DotRecord> &drainList() const { return m_selector ? m_listB : m_listA; }

    QList<DotRecord> m_listA;
    QList<DotRecord> m_listB;
    bool m_selector = true;
    QList<QJsonObject> m_events;
    QString m_appId = QStringLiteral("kwo");
    QString m_businessId = QStringLiteral("zezuz");
    QJsonObject m_common;
    QString m_userId;
    ETPublicParam m_param;
    qint32 m_role = 1;
    QString m_classId;
    Whitelist m_whitelist;
    int m_deviceIdWaitMs;
    int m_requeueLimit = kDefaultRequeueLimit;
    int m_eventLimit = kDefaultEventLimit;
    quint64 m_droppedEvents = 0;
};

} // namespace dotbook
