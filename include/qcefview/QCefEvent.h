#pragma once

#include "qcefview/qcefview_global.h"

#include <QString>
#include <QVariantMap>

// A named event with properties that native code broadcasts to the page.
// Pages receive it through QCefClient.addEventListener(name, listener); the
// listener gets the properties as one object.

class QCEFVIEW_EXPORT QCefEvent
{
public:
    QCefEvent() = default;
    explicit QCefEvent(const QString &name);

    void setEventName(const QString &name) { m_name = name; }
    const QString &eventName() const { return m_name; }

    void setIntProperty(const QString &key, int value);
    void setDoubleProperty(const QString &key, double value);
    void setStringProperty(const QString &key, const QString &value);
    void setBoolProperty(const QString &key, bool value);

    const QVariantMap &properties() const { return m_properties; }

private:
    QString m_name;
    QVariantMap m_properties;
};
