/*
 * Turns logind's sleep signal into signalResumed(): the constructor subscribes,
 * slotPrepareForSleep() ignores the call that precedes sleep, and notifyResumed() emits for the
 * bus and for direct callers alike.
 */
#include "services/KWOResumeWatcher.h"

#include <QDBusConnection>
#include <QDebug>

KWOResumeWatcher::KWOResumeWatcher(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        // The slot's single bool has to match the signal's argument, or connect() returns false
        // and m_listening stays false.
        m_listening = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                  QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                  this, SLOT(slotPrepareForSleep(bool)));
    }
    if (!m_listening)
        qDebug() << "KWOResumeWatcher"
                 << "system bus not available, resume is not watched";
}

void KWOResumeWatcher::notifyResumed()
{
    qDebug() << "KWOResumeWatcher::notifyResumed";
    emit signalResumed();
}

void KWOResumeWatcher::slotPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        notifyResumed();
}
