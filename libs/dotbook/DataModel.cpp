/*
 * Fills and trims the queues that the uploaders read: dots, checked against the whitelist and
 * stamped on arrival, and JSON events. New entries go to the back and overflow is cut from the
 * front. The event queue is trimmed on each add, the dot list only when a failed batch is put
 * back.
 */
#include "dotbook/DataModel.h"

#include "dotbook/DeviceId.h"
#include "dotbook/DotbookSettings.h"

#include <QDateTime>
#include <QDebug>

namespace dotbook {

DataModel::DataModel(const QString &whitelistPath)
    : QObject(nullptr)
    , m_deviceIdWaitMs(DeviceId::kDefaultWaitMs)
{
    m_param.u2.clear();
    m_param.rpad = 1;
    m_param.channelType = 1;
    m_param.os = QStringLiteral("windows");
    m_param.pd = QString::fromLatin1(kProductCode);
    m_whitelist.load(whitelistPath.isEmpty() ? DotbookSettings::whitelistPath() : whitelistPath);
}

bool DataModel::addDot(const QString &id, const QString &data)
{
    const QString typeWord = m_whitelist.typeOf(id);
    if (typeWord.isEmpty()) {
        qDebug() << QStringLiteral("Dot: %1 is not useful.").arg(id);
        return false;
    }
    DotRecord dot;
    dot.aad = id;
    dot.time = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    // Role and class are copied now, so a later change of either touches only dots added after it.
    dot.role = m_role;
    dot.class_id = m_classId;
    dot.pp1 = data;
    dot.type = (typeWord == QLatin1String("Page") || typeWord == QLatin1String("Performance")) ? 1 : 2;
    receivingList().append(dot);
    return true;
}

bool DataModel::addEvent(const QJsonObject &event)
{
    if (m_events.size() >= m_eventLimit) {
        // Leaves one place free for the append: 2000 waiting at a limit of 2000 gives 1, and 1991
        // once the limit is lowered to 10.
        const int excess = m_events.size() - m_eventLimit + 1;
        m_events.erase(m_events.begin(), m_events.begin() + excess);
        m_droppedEvents += quint64(excess);
        qDebug() << "Dotbook: fast queue full, dropped" << excess << "oldest events," << m_droppedEvents
                 << "dropped so far";
    }
    m_events.append(event);
    return true;
}

void DataModel::dropFirstEvent()
{
    if (m_events.isEmpty())
        return;
    m_events.removeFirst();
    ++m_droppedEvents;
}

void DataModel::setPublicParam(const ETPublicParam &param)
{
    m_param = param;
    // Set after the copy, so the caller's u2 is replaced even when the command gives no id.
    m_param.u2 = DeviceId::cached(DotbookSettings::deviceIdCommand(), m_deviceIdWaitMs);
}

void DataModel::setFastParams(const QString &appId, const QString &businessId, const QJsonObject &common)
{
    m_appId = appId;
    m_businessId = businessId;
    m_common = common;
}

DotRecord DataModel::takeFirstDot(bool *ok)
{
    QList<DotRecord> &list = drainList();
    if (list.isEmpty()) {
        if (ok)
            *ok = false;
        return DotRecord();
    }
    if (ok)
        *ok = true;
    return list.takeFirst();
}

void DataModel::removeFirstEvents(int n)
{
    // Events removed here are not added to m_droppedEvents, which uploaders compare to find events
    // lost while a batch was under way.
    if (n >= m_events.size()) {
        m_events.clear();
        return;
    }
    if (n > 0)
        m_events.erase(m_events.begin(), m_events.begin() + n);
}

void DataModel::putBackDots(const QList<DotRecord> &dots)
{
    QList<DotRecord> &list = receivingList();
    list = dots + list;
    // The returned dots stand in front and are cut first: 4990 put back before 20 new ones exceed
    // 5000 by 10, so ten returned dots go.
    const int excess = list.size() - m_requeueLimit;
    if (excess > 0) {
        list.erase(list.begin(), list.begin() + excess);
        qDebug() << "Dotbook: queue full, dropped" << excess << "oldest dots";
    }
}

} // namespace dotbook
