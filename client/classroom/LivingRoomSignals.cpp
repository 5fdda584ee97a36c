// The classroom window's signalling dispatch: the teacher side's classroom
// messages, live and recorded, and what each code changes.
// Until they are built these only log what they were given.
#include "LivingRoom.h"

#include <QDebug>

void LivingRoom::slotOnSignalMsg(int type, QString sMsg)
{
    qInfo() << "LivingRoom::slotOnSignalMsg";
    Q_UNUSED(type) Q_UNUSED(sMsg)
}

void LivingRoom::onPendraMsg(long type, QString body)
{
    qInfo() << "LivingRoom::onPendraMsg";
    Q_UNUSED(type) Q_UNUSED(body)
}
