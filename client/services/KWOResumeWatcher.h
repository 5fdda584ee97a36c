#pragma once

#include <QObject>

// Tells when the machine has woken from sleep: logind's PrepareForSleep(false)
// on the system bus, or a direct call of notifyResumed().
class KWOResumeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit KWOResumeWatcher(QObject *parent = nullptr);

    // True when the system bus signal is being listened to.
    bool listening() const { return m_listening; }
    // Entry for callers (and tests) that learn of a resume another way.
    void notifyResumed();

signals:
    void signalResumed();

private slots:
    void slotPrepareForSleep(bool sleeping);

private:
    bool m_listening = false;
};
