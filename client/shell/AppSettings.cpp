/*
 * Wraps one ini file behind a pointer that stays null until init, which is why each accessor
 * checks it first.
 */
#include "shell/AppSettings.h"

#include <QSettings>

AppSettings::AppSettings(QObject *parent)
    : QObject(parent)
{
}

AppSettings::~AppSettings()
{
    delete m_settings;
}

void AppSettings::init(const QString &filePath)
{
    // Closing first writes pending changes out, so opening the same path again reads them back.
    delete m_settings;
    m_settings = new QSettings(filePath, QSettings::IniFormat);
}

QString AppSettings::value(const QString &key) const
{
    if (!m_settings)
        return QString();
    return m_settings->value(key).toString();
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    if (!m_settings)
        return;
    m_settings->setValue(key, value);
}

void AppSettings::sync()
{
    if (m_settings)
        m_settings->sync();
}
