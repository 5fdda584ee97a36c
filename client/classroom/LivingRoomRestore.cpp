#include "LivingRoom.h"

#include <QDebug>

void LivingRoom::showLivingRoom()
{
    m_roomActive = true;
}

void LivingRoom::restoreLinkmicState(const QVariantMap &map)
{
    Q_UNUSED(map)
}
