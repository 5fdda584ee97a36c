/*
 * Holds a named event whose typed setters all write into one property collection, so a key is
 * shared between the types, not kept per type.
 */
#include "qcefview/QCefEvent.h"

QCefEvent::QCefEvent(const QString &name)
    : m_name(name)
{
}

void QCefEvent::setIntProperty(const QString &key, int value)
{
    m_properties.insert(key, value);
}

void QCefEvent::setDoubleProperty(const QString &key, double value)
{
    m_properties.insert(key, value);
}

void QCefEvent::setStringProperty(const QString &key, const QString &value)
{
    m_properties.insert(key, value);
}

void QCefEvent::setBoolProperty(const QString &key, bool value)
{
    m_properties.insert(key, value);
}
