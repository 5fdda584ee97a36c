/*
 * Holds one lesson's data behind a mutex for two threads. A lesson passes through setLesson,
 * beginLesson and a snapshot taken for preparation, and setPrepared then stores the result if the
 * number in that snapshot is still current.
 */
#include "pendra/PDRParam.h"

#include <QMutexLocker>

namespace pendra {

PDRParam *PDRParam::getInstance()
{
    // Made on first use and kept for the life of the process.
    static PDRParam *const instance = new PDRParam;
    return instance;
}

PDRParam::PDRParam()
{
    m_param.type = 3;
}

PendraParam PDRParam::param() const
{
    QMutexLocker lock(&m_mutex);
    return m_param;
}

int PDRParam::type() const
{
    QMutexLocker lock(&m_mutex);
    return m_param.type;
}

QList<PendraPoint> PDRParam::recordedPoints() const
{
    QMutexLocker lock(&m_mutex);
    return m_points;
}

PDRParam::Snapshot PDRParam::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    // Read under one lock, so the number always belongs to these points; separate getters could
    // straddle a lesson change.
    return {m_param, m_points, m_lesson};
}

PendraMsgList PDRParam::pendraMsgs() const
{
    QMutexLocker lock(&m_mutex);
    return m_msgs;
}

ImsBySecond PDRParam::imsBySecond() const
{
    QMutexLocker lock(&m_mutex);
    return m_ims;
}

void PDRParam::setLesson(const PendraParam &param, const QList<PendraPoint> &points)
{
    QMutexLocker lock(&m_mutex);
    m_param = param;
    m_points = points;
}

quint64 PDRParam::beginLesson()
{
    QMutexLocker lock(&m_mutex);
    // Nothing of an earlier lesson is replayed while the new one is prepared.
    m_msgs.clear();
    m_ims.clear();
    return ++m_lesson;
}

void PDRParam::clearPoints()
{
    QMutexLocker lock(&m_mutex);
    m_points.clear();
    m_msgs.clear();
    m_ims.clear();
    // Without this step a filter started before the exit would still match and refill the
    // collections just emptied.
    ++m_lesson;
}

bool PDRParam::setPrepared(quint64 lesson, const PendraMsgList &msgs, const ImsBySecond &ims)
{
    QMutexLocker lock(&m_mutex);
    // A result prepared for lesson 4 is refused once beginLesson or clearPoints has made the
    // number 5.
    if (lesson != m_lesson)
        return false;
    m_msgs = msgs;
    m_ims = ims;
    return true;
}

} // namespace pendra
