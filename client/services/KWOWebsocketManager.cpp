/*
 * Runs a chain in which each answer starts the next step: the header's answer fills appId, itoken
 * and userKey, starts the monitor process and asks for the user; the user's answer opens the
 * socket; the connected signal sends the login message. The members filled on the way are what
 * monitorArgument and loginMessage are built from, so the steps cannot be swapped. A second loop
 * watches the monitor: its end arms a single-shot timer that asks for the header again and so runs
 * the chain anew. The operator, socket address and program should be set before start, as each is
 * used when its step comes.
 */
#include "services/KWOWebsocketManager.h"

#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "services/KWOSchoolApiHeader.h"
#include "services/KWOServiceSettings.h"
#include "common/LogMask.h"

#include <kwonetwork/IKWOHttpOperator.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>

namespace {
const int kHeartbeatMs = 20000;
const int kReconnectMs = 60000;
// A notice is far smaller: a longer message or frame ends the connection
// before it is taken in.
const quint64 kMaxMessageBytes = 64 * 1024;

QString now()
{
    // Local time on the 24-hour clock down to the millisecond: 09:05:07.042 ends the text as
    // "_09-05-07-042".
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hh-mm-ss-zzz"));
}

} // namespace

KWOWebsocketManager::KWOWebsocketManager(QObject *parent)
    : QObject(parent)
    , m_socketUrl(KWOServiceSettings::websocketHost() + QStringLiteral("/websocket"))
    , m_monitorProgram(KWOServiceSettings::monitorProgram())
{
    // The socket lives with the manager, so that nothing keeps talking to
    // the service once the manager is gone.
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    connect(&m_requests, &KWORequestsUnderWay::answered, this, &KWOWebsocketManager::slotAnswered);
    connect(&m_requests, &KWORequestsUnderWay::failed, this, &KWOWebsocketManager::slotFailed);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    m_socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    m_heartbeatTimer = new QTimer(this);
    m_heartbeatTimer->setInterval(kHeartbeatMs);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &KWOWebsocketManager::slotTimeOut);
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setInterval(kReconnectMs);
    connect(m_reconnectTimer, &QTimer::timeout, this, &KWOWebsocketManager::slotReconnectTimeOut);
    m_monitorRestartTimer = new QTimer(this);
    m_monitorRestartTimer->setSingleShot(true);
    // The restart goes through the header request instead of calling startMonitor, so the new
    // monitor gets the values of a new answer. The user request and openSocket follow again as
    // well.
    connect(m_monitorRestartTimer, &QTimer::timeout, this, [this]() {
        qDebug() << "KWOWebsocketManager"
                 << "starting monitor again";
        requestAppHeader();
    });

    connect(m_socket, &QWebSocket::disconnected, this, &KWOWebsocketManager::slotOnWebsocketDisconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &KWOWebsocketManager::slotOnReceiveMsg);
    connect(m_socket, &QWebSocket::connected, this, &KWOWebsocketManager::slotOnWebsocketConnected);
    // QWebSocket::error is both a getter and a signal in Qt 5, so QOverload has to pick the
    // signal. The handler only logs.
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                qDebug() << "KWOWebsocketManager"
                         << "socket error" << error << m_socket->errorString();
            });
}

KWOWebsocketManager::~KWOWebsocketManager()
{
    // The process object has no parent, so nothing else would delete it with the manager.
    stopMonitor();
}

void KWOWebsocketManager::setSocketUrl(const QUrl &url)
{
    // Read by the next openSocket; a connection that is already open stays on its old address.
    m_socketUrl = url;
}

void KWOWebsocketManager::setMonitorProgram(const QString &program)
{
    // Takes effect at the next startMonitor; a monitor that is running is left alone.
    m_monitorProgram = program;
}

void KWOWebsocketManager::setHubAddress(const QString &address)
{
    m_hubAddress = address;
}

void KWOWebsocketManager::setHttpOperator(IKWOHttpOperator *httpOperator)
{
    m_requests.setOperator(httpOperator);
}

void KWOWebsocketManager::start(QJsonObject jsonObj)
{
    // Kept as a member because a restart calls requestAppHeader directly and still needs the name
    // for the monitor's argument. A missing name becomes an empty text.
    m_userName = jsonObj.value(QStringLiteral("userName")).toString();
    requestAppHeader();
}

void KWOWebsocketManager::requestAppHeader()
{
    // fromVariant keeps the property's own type, so a number goes out as a JSON number and an
    // unset property as null. requestInitUser sends the same property as text, empty when unset.
    const QJsonObject params{{"studentId", QJsonValue::fromVariant(qApp->property(kwo::appkey::QvzStudentId))}};
    qDebug() << kAppHeaderPath << "  params ===" << params;
    m_requests.get(KWOSchoolApiHeader::make(), params, QLatin1String(kAppHeaderPath), QString());
}

void KWOWebsocketManager::requestInitUser()
{
    const QJsonObject body{{"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    m_requests.post(body, QLatin1String(kInitUserPath));
}

QString KWOWebsocketManager::monitorArgument() const
{
    // The arg overload with several texts replaces all places in one pass, so a "%2" inside a
    // token is left as it is. Chained single calls would fill it with the next value.
    return QStringLiteral("appid:=%1 itoken:=%2 userkey:=%3 serverName:=%4 role:=%5 userName:=%6")
        .arg(m_appId, m_itoken, m_userKey, m_hubAddress, QString::number(2), m_userName);
}

QString KWOWebsocketManager::loginMessage() const
{
    const QJsonObject body{
        {"appId", m_appId}, {"userId", m_userId}, {"userKey", m_userKey}, {"itoken", m_itoken}, {"device", 3}};
    const QJsonObject message{{"action", "action/base/login"}, {"body", body}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Both requests of the chain end here, told apart by the reply path. An answer with another path
// is ignored.
void KWOWebsocketManager::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    if (api == KWOSchoolApi::replyPath(KWOSchoolApi::AppHeader)) {
        qDebug() << api << kwo::LogMask::mask(jsonObj);
        // An unsuccessful answer leaves the stored values and a running monitor untouched, and the
        // chain stops here.
        if (!jsonObj.value(QStringLiteral("success")).toBool())
            return;
        const QJsonObject data = jsonObj.value(QStringLiteral("data")).toObject();
        m_appId = kwo::JsonText::of(data.value(QStringLiteral("appId")));
        // itoken and userKey have to be JSON strings: toString gives an empty text for a value of
        // another type.
        m_itoken = data.value(QStringLiteral("itoken")).toString();
        m_userKey = data.value(QStringLiteral("userKey")).toString();
        // Comes after the three assignments, since monitorArgument reads the members.
        startMonitor();
        requestInitUser();
    } else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::InitUser)) {
        qDebug() << api << kwo::LogMask::mask(jsonObj);
        // Has to be stored before openSocket: the login message sent on connection contains it.
        m_userId = kwo::JsonText::of(jsonObj.value(QStringLiteral("body")).toObject().value(QStringLiteral("userId")));
        openSocket();
    }
}

void KWOWebsocketManager::setMonitorRestartDelays(int firstMs, int maxMs, int stableMs)
{
    // Each limit is raised to fit the one before: (500, 100, -5) becomes 500, 500 and 0. With a
    // stable time of 0 each monitor that was started counts as healthy, so the pause stays at the
    // first value.
    m_restartFirstMs = qMax(0, firstMs);
    m_restartMaxMs = qMax(m_restartFirstMs, maxMs);
    m_restartStableMs = qMax(0, stableMs);
    m_nextRestartMs = m_restartFirstMs;
}

void KWOWebsocketManager::stopMonitor()
{
    if (!m_monitor)
        return;
    // Ended on purpose: its end is no death to answer.
    disconnect(m_monitor, nullptr, this, nullptr);
    // Deleting the process object ends the program and waits for it.
    delete m_monitor;
    // Must not keep the old pointer: startMonitor may return before it creates a new process, and
    // slotMonitorConnectionLost looks at this member.
    m_monitor = nullptr;
}

void KWOWebsocketManager::slotMonitorConnectionLost()
{
    // A dying monitor can be noticed twice, by its connection and by its process. While the
    // process still counts as running, the finished signal is left to schedule the restart. With
    // no process object, the lost connection does it.
    if (m_monitor && m_monitor->state() != QProcess::NotRunning) {
        // The monitor that runs now is alive: the lost connection was one
        // this manager replaced (or the running one, whose own end is
        // reported by its process).
        qDebug() << "KWOWebsocketManager"
                 << "lost connection of a replaced monitor";
        return;
    }
    scheduleMonitorRestart();
}

void KWOWebsocketManager::scheduleMonitorRestart()
{
    // The second report of the same death ends here; otherwise it would double the pause and start
    // the wait over.
    if (m_monitorRestartTimer->isActive())
        return;
    // The uptime counts from the last start. With the defaults, a monitor that ends after 70 s is
    // started again after 1 s, however long the previous pause was; one that ends after 5 s gets
    // the longer pause.
    if (m_monitorUptime.isValid() && m_monitorUptime.elapsed() >= m_restartStableMs)
        m_nextRestartMs = m_restartFirstMs;
    qDebug() << "KWOWebsocketManager"
             << "monitor ended, starting it again in" << m_nextRestartMs << "ms";
    // The wait also keeps the old process object from being deleted inside its own finished
    // signal, which is where this call may come from.
    m_monitorRestartTimer->start(m_nextRestartMs);
    // The defaults give pauses of 1, 2, 4, 8, 16, 32 and then 60 s, as 64 is cut to the maximum.
    // qMax lets a first pause of 0 grow too: with a maximum of 10 ms it goes 0, 2, 4, 8, 10.
    m_nextRestartMs = qMin(m_restartMaxMs, qMax(1, m_nextRestartMs) * 2);
}

void KWOWebsocketManager::startMonitor()
{
    // A header that arrives anyway makes a pending restart needless.
    m_monitorRestartTimer->stop();
    // Comes before the check of the program, so the old monitor ends even when no new one can be
    // started. The caller goes on to the user request in either case.
    stopMonitor();
    const QFileInfo program(m_monitorProgram);
    if (!program.isFile() || !program.isExecutable()) {
        qDebug() << "KWOWebsocketManager"
                 << "monitor program not found:" << m_monitorProgram;
        return;
    }
    m_monitor = new QProcess();
    connect(m_monitor, &QProcess::errorOccurred, this, [](QProcess::ProcessError error) {
        qDebug() << "KWOWebsocketManager"
                 << "monitor error" << error;
    });
    connect(m_monitor, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                qDebug() << "KWOWebsocketManager"
                         << "monitor ended" << code << status;
                scheduleMonitorRestart();
            });
    // scheduleMonitorRestart measures from here whether this monitor ran long enough to reset the
    // pause.
    m_monitorUptime.start();
    qDebug() << "KWOWebsocketManager"
             << "start monitor" << m_monitorProgram
             << kwo::LogMask::maskText(QStringLiteral("appid=%1 itoken=%2 userkey=%3 userName=%4")
                                           .arg(m_appId, m_itoken, m_userKey, m_userName));
    // The whole text is one list element, so the program receives it as a single argument in spite
    // of its spaces.
    m_monitor->start(m_monitorProgram, QStringList{monitorArgument()}, QIODevice::ReadWrite);
}

void KWOWebsocketManager::openSocket()
{
    QNetworkRequest request(m_socketUrl);
    // The subprotocol is asked for by a raw handshake header, which is why the socket is opened
    // with a request and not with the bare URL.
    request.setRawHeader("Sec-Websocket-Protocol", "INTERACT");
    m_socket->open(request);
}

void KWOWebsocketManager::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    Q_UNUSED(requestId)
    qDebug() << "KWOWebsocketManager::slotFailed" << api << why << status;
}

void KWOWebsocketManager::slotTimeOut()
{
    const QJsonObject message{{"action", "action/base/heartBeat"}};
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void KWOWebsocketManager::slotReconnectTimeOut()
{
    qDebug() << "KWOWebsocketManager::slotReconnectTimeOut";
    m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    m_heartbeatTimer->stop();
    openSocket();
}

void KWOWebsocketManager::slotOnWebsocketConnected()
{
    qDebug() << "KWOWebsocketManager::slotOnWebsocketConnected"
             << "datatime === " << now();
    // Built at this moment from the members, so each new connection logs in with the latest header
    // and user values.
    m_socket->sendTextMessage(loginMessage());
}

void KWOWebsocketManager::slotOnWebsocketDisconnected()
{
    qDebug() << "KWOWebsocketManager::slotOnWebsocketDisconnected"
             << "datatime === " << now();
    // QWebSocket ends the connection with this code when a message or frame exceeds the limits set
    // in the constructor.
    if (m_socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        qWarning() << "KWOWebsocketManager: a message over" << kMaxMessageBytes << "bytes was dropped";
}

void KWOWebsocketManager::slotOnReceiveMsg(QString message)
{
    qDebug() << "KWOWebsocketManager::slotOnReceiveMsg"
             << "msg ==" << kwo::LogMask::maskText(message);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
    // Also drops JSON that is no object: for an array, doc.object() is empty, just as for "{}".
    if (error.error != QJsonParseError::NoError || doc.object().isEmpty())
        return;
    const QJsonObject object = doc.object();
    if (object.value(QStringLiteral("action")).toString() != QLatin1String(kCourseListNotice))
        return;
    // The body is the text of a JSON object; a body sent as an object is taken as it is.
    const QJsonValue body = object.value(QStringLiteral("body"));
    if (body.isObject()) {
        emit signalLessonUpdate(body.toObject());
        return;
    }
    // The text is parsed a second time: a body of "{\"id\":7}" is emitted as an object with id 7.
    // A missing body or one that does not parse is emitted as an empty object, so receivers have
    // to expect that.
    emit signalLessonUpdate(QJsonDocument::fromJson(body.toVariant().toString().toUtf8()).object());
}
