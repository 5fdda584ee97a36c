#include "shell/KWORasterWindowScope.h"

#include <QCoreApplication>

KWORasterWindowScope::KWORasterWindowScope()
    : m_wasForced(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets))
{
    // Read by a widget when its native window is made.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);
}

KWORasterWindowScope::~KWORasterWindowScope()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, m_wasForced);
}
