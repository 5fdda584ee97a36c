// Set-up, the registered codes, and the session: login, logout, kick-off.
#include "calyx/CSDKManager.h"

#include "calyx/CSDKManagerPrivate.h"
#include "calyx/CalyxCallLog.h"
#include "calyx/CalyxRecordCopy.h"

#include "rymanager/IRyIMManager.h"
#include "rymanager/IRyLiveManager.h"
#include "rymanager/IRyRoomManager.h"
#include "rymanager/IRySignalManager.h"
#include "rymanager/RyManager.h"
#include "rysignal/IRySignalTransceiver.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMetaObject>
#include <QMutexLocker>

namespace {
constexpr int kLoginTimeoutMs = 30000;
constexpr int kLogoutTimeoutMs = 5000;
constexpr int kConnectionPollMs = 50;
constexpr int kConnected = 2;

bool isKnownClientType(ESDK_CLIENT_TYPE type)
{
    return type == ESDK_CLIENT_TYPE_STUDENT;
}

void registerMetaTypes()
{
    qRegisterMetaType<CRyStreamState>("CRyStreamState");
    qRegisterMetaType<CRyUser>("CRyUser");
    qRegisterMetaType<CSignalMessageInfo>("CSignalMessageInfo");
    qRegisterMetaType<std::vector<CSignalMessageInfo>>("std::vector<CSignalMessageInfo>");
    qRegisterMetaType<CMessageInfo>("CMessageInfo");
    qRegisterMetaType<CPlaybackInfo>("CPlaybackInfo");
    qRegisterMetaType<CPlaybackMsg>("CPlaybackMsg");
    qRegisterMetaType<CDeviceState>("CDeviceState");
    qRegisterMetaType<CDeviceInfo>("CDeviceInfo");
}

const char *sourceName(calyx::SessionEvents::Source source)
{
    switch (source) {
    case calyx::SessionEvents::Room:
        return "room";
    case calyx::SessionEvents::Signal:
        return "signal";
    case calyx::SessionEvents::IM:
        return "im";
    case calyx::SessionEvents::Live:
        return "live";
    case calyx::SessionEvents::Playback:
        return "playback lists";
    case calyx::SessionEvents::PlaybackLoaded:
        return "playback records";
    }
    return "";
}
} // namespace

// ---------------------------------------------------------------------------
// Private

CSDKManager::Private::Private(CSDKManager *owner)
    : q(owner)
    , session(owner, mailbox, this, sessionGate)
    , playbackRelay(mailbox, this)
    , mainRelay(calyx::EngineRelay::Main, owner, mailbox, gate, frames)
    , groupRelay(calyx::EngineRelay::Group, owner, mailbox, groupGate, frames)
    , tempRelay(calyx::EngineRelay::Temp, owner, mailbox, tempGate, frames)
{
    loginTimer.setSingleShot(true);
    loginTimer.setInterval(kLoginTimeoutMs);
    logoutTimer.setSingleShot(true);
    logoutTimer.setInterval(kLogoutTimeoutMs);
    connectionPoll.setInterval(kConnectionPollMs);
    session.setWantedCodes([owner](int type) { return owner->IsSignalTypeRegistered(type); });
}

void CSDKManager::Private::startLogin(const CRyRoomLoginParam &param, bool playback)
{
    state = LoggingIn;
    kickedOff = false;
    // A new number at once, so that nothing the last session still reports
    // counts for this login. The relays stamp this number, and the gates open,
    // only once that session's releases have run (continueLogin): until then
    // its managers may still hand over messages, a kick-off included.
    ++login;
    playbackLogin = playback;
    roomReady = signalReady = imReady = liveReady = false;
    playbackInfo.clear();
    playbackMessages.clear();
    frames.clear();
    roomUsed = true;
    roomLoginParam = param;
    roomLoginWaiting = true;
    // Bounds the wait for the last session's calls as well: a call that hangs
    // leaves no login unanswered. continueLogin gives the login itself the
    // whole time again.
    loginTimer.start();
    continueLogin();
}

void CSDKManager::Private::continueLogin()
{
    if (!roomLoginWaiting || state != LoggingIn || !sdkCalls.idle())
        return;
    if (roomNeedsRelease) {
        releaseRoom();
        return;
    }
    roomLoginWaiting = false;
    // The last session's managers are released: from here on what they
    // report belongs to this login.
    session.setLogin(login);
    playbackRelay.setLogin(login);
    sessionGate.open();
    gate.open();
    // The login's own time-out runs from here: a release that waited for an
    // unanswered request is not the login's time.
    loginTimer.start();
    // Off this thread too: the first login of the process starts the
    // business service, which waits for its resolver.
    calyx::SessionRelay *relay = &session;
    const quint64 forLogin = login;
    const RYL::RyRoomLoginParam sdkParam = calyx::toSdk(roomLoginParam);
    sdkCalls.post([relay, forLogin, sdkParam] {
        // The room's answers belong to this login, however late the call runs.
        relay->setRoomLogin(forLogin);
        RYL::IRyRoomEventHandler *handler = relay->room();
        RYL::IRyRoomManager *room = getRoomManager();
        room->registerRoomEventHandler(handler);
        room->login(sdkParam);
    });
}

void CSDKManager::Private::releaseRoom()
{
    roomNeedsRelease = false;
    // The release ends the room manager's requests under way, waiting for
    // each; a login waiting for it goes on when it has ended.
    sdkCalls.post([] { getRoomManager()->release(); });
}

void CSDKManager::Private::ready(quint64 forLogin, Source source)
{
    if (forLogin != login || state != LoggingIn)
        return;
    qInfo() << "CSDKManager: ready" << sourceName(source);
    switch (source) {
    case Room:
        if (!roomReady) {
            roomReady = true;
            afterRoom();
        }
        break;
    case Signal:
        if (!signalReady && !connectionPoll.isActive())
            afterSignal();
        break;
    case IM:
        imReady = true;
        break;
    case Live:
        liveReady = true;
        if (RYL::IRyLiveEngine *e = mainEngine())
            e->registerEventHandle(&mainRelay);
        if (RYL::IRyLiveEngine *e = groupEngine())
            e->registerEventHandle(&groupRelay);
        break;
    case Playback:
        if (playbackLogin)
            choosePlayback();
        return;
    case PlaybackLoaded:
        if (playbackLogin && chosenPlayback)
            takePlayback();
        return;
    }
    if (playbackLogin)
        return;
    if (state == LoggingIn && roomReady && signalReady && imReady && liveReady)
        finishLogin(0);
}

void CSDKManager::Private::afterRoom()
{
    if (playbackLogin) {
        playbackStarted = true;
        startPlayback();
        return;
    }
    RYL::IRySignalManager *signal = getSignalManager();
    signal->registerSignalEventHandler(session.signalEvents());
    {
        QMutexLocker lock(&mutex);
        registeredCodes = signalTypes;
    }
    for (int code : registeredCodes)
        signal->registerMessageHandler(code, session.messages());
    if (offlineMessages)
        signal->registerOfflineMessageHandler(session.messages());
    signal->init(true);
}

void CSDKManager::Private::afterSignal()
{
    RYL::IRySignalTransceiver *transceiver = getSignalManager()->getSignalTransceiver();
    if (!transceiver) {
        failed(login, Signal, -1, QStringLiteral("no signalling transceiver"));
        return;
    }
    // A lost connection comes back by itself; the messages missed meanwhile
    // arrive as one offline list.
    transceiver->setAutoReconnect(true);
    transceiver->connect();
    connectionPoll.start();
    RYL::IRyIMManager *im = getIMManager();
    im->registerEventHandler(session.imEvents());
    im->registerMessageHandler(session.chat());
    im->init();
    RYL::IRyLiveManager *live = getLiveManager();
    live->registerLiveEventHandler(session.live());
    live->initialize();
}

void CSDKManager::Private::pollSignalConnection()
{
    if (state != LoggingIn) {
        connectionPoll.stop();
        return;
    }
    RYL::IRySignalTransceiver *transceiver = getSignalManager()->getSignalTransceiver();
    if (!transceiver || transceiver->getConnectState() != kConnected)
        return;
    connectionPoll.stop();
    signalReady = true;
    if (roomReady && imReady && liveReady)
        finishLogin(0);
}

void CSDKManager::Private::failed(quint64 forLogin, Source source, int code, const QString &message)
{
    if (forLogin != login)
        return;
    if (state == LoggingIn) {
        qWarning().noquote() << "CSDKManager: login failed at" << sourceName(source) << code << message;
        // The room is in when the playback part fails: its resources are missing.
        finishLogin(source == Playback ? 2 : 1);
    } else if (state == LoggingOut && source == Room) {
        qWarning().noquote() << "CSDKManager: room logout failed" << code << message;
        finishLogout();
    } else {
        qWarning().noquote() << "CSDKManager: error of" << sourceName(source) << code << message;
    }
}

void CSDKManager::Private::finishLogin(int status)
{
    loginTimer.stop();
    roomLoginWaiting = false;
    connectionPoll.stop();
    if (status == 0) {
        state = Ready;
    } else if (status == 2) {
        // The room is logged in: the caller logs out as after any login.
        state = Ready;
        closeGates();
    } else {
        // Nothing of the failed login stays: the next Login starts afresh.
        endSession();
        roomNeedsRelease = true;
        state = Idle;
    }
    qInfo() << "CSDKManager: sigLoginStatus" << status;
    emit q->sigLoginStatus(status);
}

void CSDKManager::Private::closeGates()
{
    sessionGate.close();
    gate.close();
    groupGate.close();
    tempGate.close();
}

void CSDKManager::Private::endSession()
{
    closeGates();
    connectionPoll.stop();
    if (playbackStarted) {
        playbackStarted = false;
        endPlayback();
    }
    for (calyx::EngineRelay *r : {&mainRelay, &groupRelay, &tempRelay})
        r->forgetJoins();
    leaveRooms();
    // Their releases join threads and end requests: off this thread. The
    // next login waits until they have run.
    sdkCalls.post([] {
        getLiveManager()->release();
        getIMManager()->release();
        getSignalManager()->release();
    });
}

void CSDKManager::Private::leaveRooms()
{
    if (RYL::IRyLiveEngine *e = tempEngine()) {
        e->setAudioFrameCallback(nullptr);
        if (tempJoined)
            e->leave();
    }
    setRoomPcm(false);
    if (RYL::IRyLiveEngine *e = groupEngine(); e && groupJoined)
        e->leave();
    if (RYL::IRyLiveEngine *e = mainEngine(); e && mainJoined)
        e->leave();
    mainJoined = groupJoined = tempJoined = false;
}

void CSDKManager::Private::startLogout()
{
    ++pendingLogouts;
    if (state == LoggingOut)
        return;
    if (state == LoggingIn)
        finishLogin(1);
    if (state == Idle) {
        finishLogout();
        return;
    }
    endSession();
    state = LoggingOut;
    // Unless the server confirms the logout, the room manager is released
    // before the next login.
    roomNeedsRelease = true;
    logoutTimer.start();
    getRoomManager()->logout();
}

void CSDKManager::Private::roomLoggedOut(quint64 forLogin)
{
    if (forLogin != login || state != LoggingOut)
        return;
    roomNeedsRelease = false;
    finishLogout();
}

void CSDKManager::Private::finishLogout()
{
    logoutTimer.stop();
    if (state == LoggingOut)
        state = Idle;
    const int answers = pendingLogouts;
    pendingLogouts = 0;
    qInfo() << "CSDKManager: sigLogout" << answers;
    CSDKManager *bridge = q;
    for (int i = 0; i < answers; ++i)
        QMetaObject::invokeMethod(
            bridge, [bridge] { emit bridge->sigLogout(); }, Qt::QueuedConnection);
}

void CSDKManager::Private::kickedOut(quint64 forLogin)
{
    if (forLogin != login || state == Idle || state == LoggingOut)
        return;
    qWarning() << "CSDKManager: the session was taken over elsewhere";
    if (state == LoggingIn)
        finishLogin(1);
    kickedOff = true;
    closeGates();
    // Every room is left, so that no join still under way (held by its
    // engine, or its enter not answered yet) enters one again under the same
    // user and throws the other device out; whatever the engines still
    // answer those joins reaches nobody.
    for (calyx::EngineRelay *r : {&mainRelay, &groupRelay, &tempRelay})
        r->endJoins();
    leaveRooms();
    emit q->sigKickOff();
}

RYL::IRyLiveEngine *CSDKManager::Private::mainEngine() const
{
    return getLiveManager()->getLiveEngine();
}
RYL::IRyLiveEngine *CSDKManager::Private::groupEngine() const
{
    return getLiveManager()->getSubLiveEngine();
}
RYL::IRyLiveEngine *CSDKManager::Private::tempEngine() const
{
    return getLiveManager()->getTempLiveEngine();
}

RYL::IRyLiveEngine *CSDKManager::Private::engine(bool inGroup) const
{
    return inGroup ? groupEngine() : mainEngine();
}

calyx::EngineRelay *CSDKManager::Private::relay(bool inGroup)
{
    return inGroup ? &groupRelay : &mainRelay;
}

void CSDKManager::Private::setRoomPcm(bool on)
{
    if (roomPcm == on)
        return;
    RYL::IRyLiveEngine *e = mainEngine();
    if (!e)
        return;
    roomPcm = on;
    // Removing the callback waits until the engine's audio thread left it.
    e->setAudioFrameCallback(on ? &tempRelay : nullptr);
}

// ---------------------------------------------------------------------------
// CSDKManager: set-up

CSDKManager *CSDKManager::GetSDKManagerInst()
{
    // Built once, thread-safely, and kept for the whole run: SDK callbacks may
    // still arrive while the process winds down.
    static CSDKManager *const instance = new CSDKManager;
    return instance;
}

CSDKManager::CSDKManager(QObject *parent)
    : QObject(parent)
    , d(new Private(this))
{
    registerMetaTypes();
    d->mailbox.setParent(this);
    d->loginTimer.setParent(this);
    d->logoutTimer.setParent(this);
    d->connectionPoll.setParent(this);
    d->sdkCalls.setParent(this);
    connect(&d->sdkCalls, &calyx::SdkCallQueue::drained, this, [this] { d->continueLogin(); });
    connect(&d->loginTimer, &QTimer::timeout, this, [this] {
        if (d->state != Private::LoggingIn)
            return;
        qWarning() << "CSDKManager: login timed out";
        d->finishLogin(1);
    });
    connect(&d->logoutTimer, &QTimer::timeout, this, [this] {
        qWarning() << "CSDKManager: room logout timed out";
        d->finishLogout();
    });
    connect(&d->connectionPoll, &QTimer::timeout, this, [this] { d->pollSignalConnection(); });
}

CSDKManager::~CSDKManager() = default;

bool CSDKManager::Init(const QString &logDir, ESDK_CLIENT_TYPE clientType)
{
    calyx::logCall("Init", {logDir, QString::number(clientType)});
    QMutexLocker lock(&d->mutex);
    if (d->initialized) {
        qWarning() << "CSDKManager::Init: already initialised";
        return false;
    }
    if (!isKnownClientType(clientType)) {
        qWarning() << "CSDKManager::Init: unknown client type" << clientType;
        return false;
    }
    if (logDir.trimmed().isEmpty()) {
        qWarning() << "CSDKManager::Init: no log folder";
        return false;
    }
    const QString absoluteDir = QDir(logDir).absolutePath();
    if (!QDir().mkpath(absoluteDir)) {
        qWarning() << "CSDKManager::Init: cannot create the log folder" << absoluteDir;
        return false;
    }
    d->logDir = absoluteDir;
    d->clientType = clientType;
    d->initialized = true;
    // The SDK's own log files go below the same folder; after the calls of
    // an UnInit still queued, which close the last one.
    const std::string folder = QDir::toNativeSeparators(absoluteDir).toStdString();
    const auto startLog = [folder] {
        if (!getRyLogInstance()->init(folder))
            qWarning() << "CSDKManager::Init: the SDK log could not be started";
    };
    if (d->sdkCalls.idle())
        startLog();
    else
        d->sdkCalls.post(startLog);
    return true;
}

void CSDKManager::UnInit()
{
    calyx::logCall("UnInit");
    if (d->state != Private::Idle) {
        // Log out first, waiting at most the logout bound.
        QEventLoop loop;
        QMetaObject::Connection done = connect(this, &CSDKManager::sigLogout, &loop, &QEventLoop::quit);
        d->startLogout();
        if (d->state == Private::LoggingOut)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(done);
    }
    // The room manager's workers end with its release, off this thread: it
    // waits for the requests under way.
    if (d->roomUsed && d->state == Private::Idle) {
        d->releaseRoom();
        d->roomUsed = false;
    }
    QMutexLocker lock(&d->mutex);
    // Closed once the releases queued above have run, so that their lines,
    // errors among them, are in it.
    if (d->initialized)
        d->sdkCalls.post([] { getRyLogInstance()->release(); });
    d->initialized = false;
    d->logDir.clear();
    d->clientType = ESDK_CLIENT_TYPE_NONE;
    d->signalTypes.clear();
}

bool CSDKManager::IsInitialized() const
{
    QMutexLocker lock(&d->mutex);
    return d->initialized;
}

QString CSDKManager::LogDir() const
{
    QMutexLocker lock(&d->mutex);
    return d->logDir;
}

ESDK_CLIENT_TYPE CSDKManager::ClientType() const
{
    QMutexLocker lock(&d->mutex);
    return d->clientType;
}

void CSDKManager::RegisterSignalType(const QList<int> &types)
{
    QStringList codes;
    for (int type : types)
        codes << QString::number(type);
    calyx::logCall("RegisterSignalType", codes);
    QMutexLocker lock(&d->mutex);
    for (int type : types) {
        if (!d->signalTypes.contains(type))
            d->signalTypes.append(type);
    }
}

QList<int> CSDKManager::RegisteredSignalTypes() const
{
    QMutexLocker lock(&d->mutex);
    return d->signalTypes;
}

bool CSDKManager::IsSignalTypeRegistered(int type) const
{
    QMutexLocker lock(&d->mutex);
    return d->signalTypes.contains(type);
}

void CSDKManager::setLoginTimeoutMs(int ms)
{
    d->loginTimer.setInterval(ms);
}
void CSDKManager::setLogoutTimeoutMs(int ms)
{
    d->logoutTimer.setInterval(ms);
}
void CSDKManager::setServerTimeTimeoutMs(int ms)
{
    d->serverTimeTimeoutMs = ms;
}

// ---------------------------------------------------------------------------
// Session

void CSDKManager::EnableOfflineMessages(bool enable)
{
    calyx::logCall("EnableOfflineMessages", {enable ? "true" : "false"});
    d->offlineMessages = enable;
}

void CSDKManager::SetPlaybackParams(int playbackId, bool loadGroups, bool loadParent, bool twoStreams)
{
    calyx::logCall("SetPlaybackParams", {QString::number(playbackId), loadGroups ? "true" : "false",
                                         loadParent ? "true" : "false", twoStreams ? "true" : "false"});
    d->playbackId = playbackId;
}

void CSDKManager::Login(const CRyRoomLoginParam &param, bool playback)
{
    calyx::logCall("Login", {QString::fromUtf8(QJsonDocument(calyx::describe(param)).toJson(QJsonDocument::Compact)),
                             playback ? "playback" : "live"});
    if (d->state != Private::Idle) {
        qWarning() << "CSDKManager::Login: a session is running; it stays as it is";
        QMetaObject::invokeMethod(
            this, [this] { emit sigLoginStatus(1); }, Qt::QueuedConnection);
        return;
    }
    d->startLogin(param, playback);
}

void CSDKManager::Logout()
{
    calyx::logCall("Logout");
    if (d->state == Private::Idle && d->pendingLogouts == 0) {
        // Nothing to end: answered at once, but queued like every answer.
        QMetaObject::invokeMethod(
            this, [this] { emit sigLogout(); }, Qt::QueuedConnection);
        return;
    }
    d->startLogout();
}
