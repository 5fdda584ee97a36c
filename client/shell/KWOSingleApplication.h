#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The client's application object. Only one client runs per user: the first
// instance listens on a local server named by the key; a later start finds
// it, reports "<key> already running." on standard error and is told to
// end through isRunning(). Every key press that the application dispatches
// is written to the debug log: a key that goes to a field that takes text,
// or that types a character, only as a count; another key (an arrow, a
// function key) as its key and modifiers; nothing for password or sensitive
// fields.
class KWOSingleApplication : public QApplication, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    KWOSingleApplication(const QString &key, int &argc, char **argv);
    ~KWOSingleApplication() override;

    bool isRunning() const;

    bool notify(QObject *receiver, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // Time-outs of the instance test and of a knocking instance's hello.
    static constexpr int kConnectWaitMs = 500;
    static constexpr int kReadWaitMs = 1000;
    // How long a knocking connection may stay silent before it is dropped
    // (for connections that come after the call).
    void setReadWaitMs(int ms);

signals:
    void signalRunAgain();
    void signalSystemWakeUp();

public slots:
    void newLocalConnection();

private:
    void testInstance();
    void powerBroadcast(quintptr event);
    void endKnock(QLocalSocket *socket);

    QString m_key;
    bool m_isRunning = false;
    QLocalServer *m_server = nullptr;
    int m_readWaitMs = kReadWaitMs;
};
