#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the thread that made the
// object, so that a request to end from outside takes the program's normal
// way out. The handler only writes the signal's number to a socket pair;
// a notifier reads it. One object at a time; the handlers are put back as
// they were when it goes away.
class KWOQuitSignal : public QObject
{
    Q_OBJECT
public:
    explicit KWOQuitSignal(QObject *parent = nullptr);
    ~KWOQuitSignal() override;

    // Installs the handlers; false when the socket pair or a handler could
    // not be set up (the signals then keep their former handling).
    bool install();

signals:
    void quitRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
