#include "shell/KWOSingleApplication.h"

#include "shell/KWOLocalEndpoint.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLocalServer>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
constexpr quintptr kResumeAutomatic = 18; // PBT_APMRESUMEAUTOMATIC
constexpr quintptr kResumeSuspend = 7;    // PBT_APMRESUMESUSPEND
constexpr quintptr kSuspend = 4;          // PBT_APMSUSPEND

// A field whose typing must not leave a trace: hidden echo (passwords) or
// marked as holding sensitive data.
bool isSensitive(const QObject *object)
{
    const QWidget *widget = qobject_cast<const QWidget *>(object);
    if (!widget)
        return false;
    if (const QLineEdit *edit = qobject_cast<const QLineEdit *>(widget)) {
        if (edit->echoMode() != QLineEdit::Normal)
            return true;
    }
    return widget->inputMethodHints() & (Qt::ImhHiddenText | Qt::ImhSensitiveData);
}

// A widget that takes typed text: its keys are counted, never named. The
// text editors of every kind, and any widget that accepts input-method text
// (an editable field of a page, a spin box, an editable combo box). The
// login's fields also set the property "keyLogCountOnly".
bool takesText(const QObject *object)
{
    const QWidget *widget = qobject_cast<const QWidget *>(object);
    if (!widget)
        return false;
    return widget->property("keyLogCountOnly").toBool() || widget->testAttribute(Qt::WA_InputMethodEnabled)
           || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// A key that types something (a letter, a digit, a sign, a space, a
// character beyond the first 65,536 such as an emoji): wherever it goes, it
// is counted rather than named. Code points are looked at, not their UTF-16
// halves, which print nothing on their own.
bool typesText(const QKeyEvent *key)
{
    for (const uint c : key->text().toUcs4()) {
        if (QChar::isPrint(c))
            return true;
    }
    return false;
}
} // namespace

KWOSingleApplication::KWOSingleApplication(const QString &key, int &argc, char **argv)
    : QApplication(argc, argv)
    , m_key(key)
{
    testInstance();
}

KWOSingleApplication::~KWOSingleApplication() = default;

bool KWOSingleApplication::isRunning() const
{
    return m_isRunning;
}

void KWOSingleApplication::testInstance()
{
    m_isRunning = false;
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, &KWOSingleApplication::newLocalConnection);
    switch (KWOLocalEndpoint::claim(*m_server, m_key, kConnectWaitMs)) {
    case KWOLocalEndpoint::Claim::Taken:
        std::fprintf(stderr, "%s already running.\n", m_key.toLocal8Bit().constData());
        std::fflush(stderr);
        m_isRunning = true;
        break;
    case KWOLocalEndpoint::Claim::Failed:
        qWarning() << "KWOSingleApplication: cannot listen on" << m_key;
        break;
    case KWOLocalEndpoint::Claim::Listening:
        break;
    }
}

void KWOSingleApplication::setReadWaitMs(int ms)
{
    m_readWaitMs = ms;
}

void KWOSingleApplication::newLocalConnection()
{
    // A knock ends with its first data, its end or its silence for the read
    // wait; nothing waits for it on this thread. The socket owns its timer.
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        auto *readWait = new QTimer(socket);
        readWait->setSingleShot(true);
        const auto end = [this, socket]() { endKnock(socket); };
        connect(socket, &QLocalSocket::readyRead, this, end);
        connect(socket, &QLocalSocket::disconnected, this, end);
        connect(readWait, &QTimer::timeout, this, end);
        readWait->start(m_readWaitMs);
    }
}

void KWOSingleApplication::endKnock(QLocalSocket *socket)
{
    // Whatever arrived is ignored.
    disconnect(socket, nullptr, this, nullptr);
    if (QTimer *readWait = socket->findChild<QTimer *>())
        disconnect(readWait, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    emit signalRunAgain();
}

bool KWOSingleApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !isSensitive(receiver) && !isSensitive(focusWidget())) {
        // The key and its modifiers only: the event's text is what the user
        // typed.
        const QKeyEvent *key = static_cast<const QKeyEvent *>(event);
        static int countedKeys = 0;
        if (takesText(receiver) || takesText(focusWidget()) || typesText(key))
            qDebug() << "KWOSingleApplication::notify" << receiver << "keys counted" << ++countedKeys;
        else
            qDebug() << "KWOSingleApplication::notify" << receiver << "key" << Qt::Key(key->key()) << key->modifiers();
    }
    return QApplication::notify(receiver, event);
}

void KWOSingleApplication::powerBroadcast(quintptr event)
{
    switch (event) {
    case kResumeAutomatic:
        qDebug() << "KWOSingleApplication::nativeEventFilter"
                 << "PBT_APMRESUMEAUTOMATIC 系统唤醒";
        emit signalSystemWakeUp();
        break;
    case kResumeSuspend:
        qDebug() << "KWOSingleApplication::nativeEventFilter"
                 << "PBT_APMRESUMESUSPEND";
        break;
    case kSuspend:
        qDebug() << "KWOSingleApplication::nativeEventFilter"
                 << "PBT_APMSUSPEND 系统睡眠";
        break;
    default:
        break;
    }
}

bool KWOSingleApplication::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(eventType)
    Q_UNUSED(result)
#ifdef Q_OS_WIN
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg && msg->message == WM_POWERBROADCAST)
        powerBroadcast(static_cast<quintptr>(msg->wParam));
#else
    // Power messages reach the client through the system's session bus on
    // this platform, not through native window events.
    Q_UNUSED(message)
#endif
    return false;
}
